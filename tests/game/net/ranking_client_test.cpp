// The ranking client against the real quobs-rankd on loopback.
#include "game/net/ranking_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/net/json.h"
#include "game/scripts/data/database.h"
#include "tests/engine/net/canned_server.h"

namespace quobs {
namespace {

// A quobs-rankd of our own on a free port with a fresh database.
class Service {
 public:
  // Starts the service as a child process and learns its address from what it prints. Listening on
  // port 0 lets the system pick a free port, so the parent has to read the number back through a
  // pipe. If no address arrives, url_ stays empty, and SetUp tests for that.
  Service() {
    // The process id in the name keeps test processes that run side by side from sharing a
    // database.
    dir_ = std::filesystem::temp_directory_path() / ("ranking-client-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    int out[2];
    // Close-on-exec drops both pipe ends when the child execs; the copy that dup2 puts on
    // descriptor 1 does not inherit the flag, so the service keeps its stdout.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::string db = (dir_ / "rank.db").string();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl(QUOBS_RANKD_PATH, "quobs-rankd", "--listen", "127.0.0.1:0", "--db", db.c_str(), "--workers", "2",
            nullptr);
      // Reached only when exec failed. _exit skips the exit handlers and stdio buffers that the
      // child copied from the test process.
      _exit(127);
    }
    close(out[1]);
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reads a byte at a time up to the first newline; the 100 ms poll keeps a silent child from
    // blocking the loop past its deadline.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      char c;
      if (poll(&p, 1, 100) > 0 && read(out[0], &c, 1) == 1) line.push_back(c);
    }
    close(out[0]);
    std::size_t at = line.find("127.0.0.1:");
    if (at != std::string::npos) url_ = "http://127.0.0.1:" + std::to_string(std::stoi(line.substr(at + 10)));
  }
  ~Service() {
    // The guard matters: kill with -1 would signal every process the user may signal. Waiting for
    // the exit means the service is gone before its directory is removed.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::filesystem::path dir_;
  std::string url_;
};

// One client with its own cached row and log, as the game builds it.
struct Fixture {
  // The confirmation and log callbacks capture this, so a Fixture has to stay where it was built.
  // The first one stands in for saving the flag and reports success.
  explicit Fixture(const std::string& url, std::string deviceId = "device-1")
      : client(http, url, url, {std::move(deviceId), "iPhone9,3", "ES"},
               {&global, [this](std::int64_t v) {
                  global.validar_record = v;
                  return true;
                }},
               [this](std::string_view line) { log.emplace_back(line); }) {
    global.validar_record = 0;
  }
  // Pumps until every request completed (or 10 s passed).
  void settle() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (http.inFlight() > 0 && std::chrono::steady_clock::now() < deadline) http.pump(20);
  }
  // Member order counts: client comes last, so it is built after the objects handed to it and
  // destroyed before them.
  engine::HttpClient http;
  GlobalRow global;
  std::vector<std::string> log;
  RankingClient client;
};

// One service and one database serve the whole suite, so records of earlier tests remain. Each
// test that submits to it uses a device id of its own.
class RankingClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new Service; }
  static void TearDownTestSuite() { delete service_; }
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an empty url.
  void SetUp() override { ASSERT_FALSE(service_->url().empty()) << "quobs-rankd did not start"; }
  static Service* service_;
};
Service* RankingClientTest::service_ = nullptr;

TEST_F(RankingClientTest, ANicknameWithQuotesBackslashesAndAccentsArrivesIntact) {
  Fixture f(service_->url(), "nick-device");
  // 10 bytes in UTF-8, as the accented letter takes two, which keeps the name within the service's
  // limit of 12.
  f.global.nick = "Zo\xc3\xab \"q\" \\";
  f.client.registerDevice();
  bool submitted = false;
  f.client.submitRecord(321, 1, f.client, [&](bool ok) { submitted = ok; });
  f.settle();
  EXPECT_TRUE(submitted);
  EXPECT_EQ(f.global.validar_record, 1);
  std::optional<TopTenAnswer> answer;
  engine::Owner scene;
  f.client.fetchTopTen(1, scene, [&](const TopTenAnswer& a) { answer = a; });
  f.settle();
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->record);
  EXPECT_EQ(*answer->record, (RankingEntry{"Zo\xc3\xab \"q\" \\", 321}));
  EXPECT_EQ(answer->position, 0);
  EXPECT_TRUE(f.log.empty());
}

TEST_F(RankingClientTest, ADeviceIdWithASlashAndASpaceFindsItsOwnEntry) {
  Fixture f(service_->url(), "a/b c?d");
  f.global.nick = "slash";
  f.client.submitRecord(5, 0);
  f.settle();
  std::optional<TopTenAnswer> answer;
  engine::Owner scene;
  f.client.fetchTopTen(0, scene, [&](const TopTenAnswer& a) { answer = a; });
  f.settle();
  ASSERT_TRUE(answer && answer->record);
  EXPECT_EQ(answer->record->user, "slash");
  // The id must stay one path segment: a raw slash would split it and a raw question mark would
  // start a query.
  EXPECT_EQ(RankingClient::listingPath(0, "a/b c?d"), "/quobs/records/time/json/10/a%2Fb%20c%3Fd");
}

TEST_F(RankingClientTest, ARefusedSubmissionLeavesTheFlagAlone) {
  Fixture f(service_->url(), "refused");
  f.global.nick = "far too long a name";  // over 12 bytes: the service answers success false
  // Starts true, so a false afterwards proves that the callback ran and reported the refusal.
  bool answered = true;
  f.client.submitRecord(10, 0, f.client, [&](bool ok) { answered = ok; });
  f.settle();
  EXPECT_FALSE(answered);
  EXPECT_EQ(f.global.validar_record, 0);
  EXPECT_TRUE(f.log.empty()) << "a refusal is not a network error";
}

TEST_F(RankingClientTest, MessagesCarryTheTwoHeadersAndTheCurrentValues) {
  Fixture f(service_->url(), "hdr");
  f.global.nick = "first";
  f.client.registerDevice();
  f.global.nick = "second";  // read at the call, not when the client was made
  f.client.submitRecord(12, 0);
  f.client.fetchTopTen(1, f.client, [](const TopTenAnswer&) {});
  f.settle();
  // The list follows the order of the calls: registration, record, listing.
  const auto& sent = f.http.sent();
  ASSERT_EQ(sent.size(), 3u);
  const engine::HttpHeaders postHeaders{{"Content-Type", " application/json"}, {"Accept", "application/json"}};
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].url, service_->url() + "/quobs/device/register");
  EXPECT_EQ(sent[0].headers, postHeaders);
  // Bodies are compared as parsed JSON, so the order of the keys does not matter.
  EXPECT_EQ(nlohmann::json::parse(sent[0].body),
            nlohmann::json({{"deviceID", "hdr"}, {"so", "iPhone9,3"}, {"locate", "ES"}, {"username", "first"}}));
  EXPECT_EQ(sent[1].url, service_->url() + "/quobs/record/json/new/");
  EXPECT_EQ(sent[1].headers, postHeaders);
  EXPECT_EQ(nlohmann::json::parse(sent[1].body),
            nlohmann::json({{"record", 12}, {"user", "second"}, {"mode", 0}, {"deviceID", "hdr"}}));
  EXPECT_EQ(sent[2].method, "GET");
  // Mode 1 is "move" in the path, where mode 0 is "time".
  EXPECT_EQ(sent[2].url, service_->url() + "/quobs/records/move/json/10/hdr");
  EXPECT_TRUE(sent[2].headers.empty());
  EXPECT_TRUE(sent[2].body.empty());
}

TEST_F(RankingClientTest, ARecordMadeWhileTheServiceIsDownStaysUnconfirmed) {
  // A port this test holds without listening: connecting is refused, and no other program can be there.
  const int held = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
  Fixture f("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  f.global.nick = "offline";
  bool answered = true;
  f.client.submitRecord(99, 0, f.client, [&](bool ok) { answered = ok; });
  f.settle();
  EXPECT_FALSE(answered);
  EXPECT_EQ(f.global.validar_record, 0);
  EXPECT_EQ(f.log, std::vector<std::string>{"Network error!"});
  close(held);
}

TEST_F(RankingClientTest, AListingThatArrivesAfterItsSceneWasDestroyedIsDropped) {
  Fixture f(service_->url(), "left-scene");
  f.global.nick = "gone";
  f.client.submitRecord(7, 0);
  f.settle();
  // kept is the control: it shows that answers did arrive, so a dropped count of 0 is not just a
  // lost connection.
  int kept = 0;
  int dropped = 0;
  engine::Owner staying;
  auto leaving = std::make_unique<engine::Owner>();
  // Both in flight at once; the second's scene is destroyed before any answer is pumped.
  f.client.fetchTopTen(0, staying, [&](const TopTenAnswer&) { ++kept; });
  f.client.fetchTopTen(0, *leaving, [&](const TopTenAnswer&) { ++dropped; });
  leaving.reset();
  f.settle();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
}

// The owner governs only the caller's callback. The confirmation still has to reach
// validar_record, or a record the service holds would look unsent.
TEST_F(RankingClientTest, ARecordAskedForByADestroyedSceneIsStillConfirmed) {
  Fixture f(service_->url(), "record-scene");
  f.global.nick = "left";
  bool told = false;
  auto scene = std::make_unique<engine::Owner>();
  f.client.submitRecord(8, 1, *scene, [&](bool) { told = true; });
  scene.reset();
  f.settle();
  EXPECT_EQ(f.global.validar_record, 1);
  EXPECT_FALSE(told);
}

TEST(RankingClientHostile, AnswersTooLargeOrTooDeepAreRefusedBeforeTheyAreParsed) {
  using engine::testing_net::Reply;
  const std::string deepSmall = std::string(4000, '[') + std::string(4000, ']');
  const std::string deepHuge = std::string(3 << 20, '[') + std::string(3 << 20, ']');
  const std::string flatHuge = R"({"success":true,"records":[)" + std::string(6 << 20, ' ') + "]}";
  const std::string path = RankingClient::listingPath(1, "device-1");
  for (const std::string* body : {&deepSmall, &deepHuge, &flatHuge}) {
    engine::testing_net::CannedServer hostile({{path, Reply{200, *body}}});
    const std::string url = hostile.url("");
    Fixture f(url);
    bool drawn = false;
    engine::Owner scene;
    const auto started = std::chrono::steady_clock::now();
    f.client.fetchTopTen(1, scene, [&](const TopTenAnswer&) { drawn = true; });
    f.settle();
    EXPECT_FALSE(drawn) << body->size();
    // Within the 16 KiB bound only the depth can refuse it, and that is no network error.
    EXPECT_EQ(f.log.size(), body == &deepSmall ? 0u : 1u) << body->size();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "refused, not timed out";
  }
}

TEST(RankingClientDecode, OnlyASuccessfulAnswerIsUsed) {
  struct Case {
    const char* body;
    bool used;
  };
  for (const Case& c : std::vector<Case>{{"[]", false},
                                         {"{}", false},
                                         {R"({"success":false,"records":[]})", false},
                                         {R"({"success":"true","records":[]})", false},
                                         {R"({"success":true,"records":[]})", true}}) {
    EXPECT_EQ(RankingClient::decodeTopTen(*engine::parseJson(c.body)).has_value(), c.used) << c.body;
  }
  std::optional<TopTenAnswer> answer = RankingClient::decodeTopTen(*engine::parseJson(
      R"({"success":true,"records":[{"user":"a","record":9},{"user":1,"record":2},{"user":"b","record":3}],
          "record":{"user":"b","record":3},"position":1})"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->records, (std::vector<RankingEntry>{{"a", 9}, {"b", 3}})) << "a malformed line is skipped";
  EXPECT_EQ(answer->position, 1);
}

}  // namespace
}  // namespace quobs
