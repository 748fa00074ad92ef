// The client against a local canned server: exact requests, several in flight, failures,
// cancellation, and completions only from pump().

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "engine/net/http_client.h"
#include "tests/engine/net/canned_server.h"

namespace engine {
namespace {

using testing_net::CannedServer;
using testing_net::Reply;

// Asks for the answers that any test keeps.
Owner asker;

// Pumps until `done` holds or three seconds pass.
template <typename Pred>
bool pumpUntil(HttpClient& client, Pred done) {
  // The condition is checked before the first pump, so one that already holds costs nothing, and
  // once more after the last, so an answer arriving right at the deadline still counts.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done() && std::chrono::steady_clock::now() < until) client.pump(10);
  return done();
}

// A port nobody listens on: bound once, then released.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 asks the system for any free port, and getsockname reads which one it gave. The socket
  // never listens, so a later connection to that port is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Both requests get an answer from the server, but only the one whose owner still lives has its
// completion run. Waiting for inFlight to reach 0, rather than for kept, makes sure that the
// dropped answer has been dealt with before the counts are compared.
TEST(HttpClientTest, AnAnswerForADestroyedOwnerIsDropped) {
  CannedServer server({{"/list", {200, "[]"}}});
  HttpClient client;
  int kept = 0, dropped = 0;
  auto leaving = std::make_unique<Owner>();
  client.request(asker, {"GET", server.url("/list")}, [&](const HttpResponse&) { ++kept; });
  client.request(*leaving, {"GET", server.url("/list")}, [&](const HttpResponse&) { ++dropped; });
  // Refused at once, answered from pump: the same rule.
  client.request(*leaving, {"GET", "ftp://nowhere"}, [&](const HttpResponse&) { ++dropped; });
  leaving.reset();
  ASSERT_TRUE(pumpUntil(client, [&] { return client.inFlight() == 0; }));
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
}

TEST(HttpClientTest, PostSendsHeadersAndBodyExactlyAndCompletesFromPump) {
  CannedServer server({{"/quobs/device/register", {200, R"({"success":true})"}}});
  // A fixed clock, so that the time in the sent log can be compared exactly.
  double now = 1234;
  HttpClient client([&] { return now; });
  std::optional<HttpResponse> answer;
  const std::string body = R"({"deviceID":"abc","username":"Zoë \"Z\""})";
  client.request(asker, {"POST", server.url("/quobs/device/register"),
                  {{"Content-Type", " application/json"}, {"Accept", "application/json"}}, body},
                 [&](const HttpResponse& r) { answer = r; });
  EXPECT_FALSE(answer) << "nothing runs before pump";
  ASSERT_TRUE(pumpUntil(client, [&] { return answer.has_value(); }));
  EXPECT_FALSE(answer->networkError);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"success":true})");
  EXPECT_TRUE(answer->error.empty());

  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].body, body);
  // The value begins with a space of its own, which is sent untrimmed after the usual separator;
  // hence the two spaces.
  EXPECT_NE(got[0].head.find("\r\nContent-Type:  application/json\r\n"), std::string::npos) << got[0].head;
  EXPECT_NE(got[0].head.find("\r\nAccept: application/json\r\n"), std::string::npos);
  // With an Expect header a client may hold back the body for an interim reply, which the canned
  // server never sends.
  EXPECT_EQ(got[0].head.find("Expect:"), std::string::npos);

  ASSERT_EQ(client.sent().size(), 1u);
  const SentRequest& logged = client.sent()[0];
  EXPECT_EQ(logged.timeMs, 1234);
  EXPECT_EQ(logged.method, "POST");
  EXPECT_EQ(logged.url, server.url("/quobs/device/register"));
  EXPECT_EQ(logged.headers[0].second, " application/json");
  EXPECT_EQ(logged.body, body);
  EXPECT_EQ(client.inFlight(), 0u);
}

// The slowest path is asked for first, so the order of completion can only come from the delays of
// 400, 150 and 0 ms. If requests were run one after another, "slow" would come first.
TEST(HttpClientTest, SeveralInFlightCompleteAsTheirAnswersArrive) {
  CannedServer server({{"/slow", {200, "slow", 400}}, {"/mid", {200, "mid", 150}}, {"/fast", {200, "fast", 0}}});
  HttpClient client;
  std::vector<std::string> order;
  for (const char* path : {"/slow", "/mid", "/fast"}) {
    client.request(asker, {"GET", server.url(path)},
                   [&](const HttpResponse& r) { order.push_back(r.body); });
  }
  EXPECT_EQ(client.inFlight(), 3u);
  ASSERT_TRUE(pumpUntil(client, [&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "mid", "slow"}));
}

// The second request is born inside the completion of the first. Drain must therefore look again
// after running completions; stopping when the first answer is in would leave got with just "1".
TEST(HttpClientTest, DrainWaitsForEveryAnswerIncludingThoseACompletionSends) {
  CannedServer server({{"/first", {200, "1", 50}}, {"/second", {200, "2", 50}}, {"/hang", {200, "", 0, true}}});
  HttpClient client;
  std::vector<std::string> got;
  client.request(asker, {"GET", server.url("/first")}, [&](const HttpResponse& r) {
    got.push_back(r.body);
    client.request(asker, {"GET", server.url("/second")}, [&](const HttpResponse& r2) { got.push_back(r2.body); });
  });
  EXPECT_TRUE(client.drain(3000));
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2"}));
  client.request(asker, {"GET", server.url("/hang")}, [&](const HttpResponse&) {});
  // Running out of time does not cancel anything: the hanging request still counts as in flight
  // afterwards.
  EXPECT_FALSE(client.drain(100)) << "gives up after its time";
  EXPECT_EQ(client.inFlight(), 1u);
}

// One way for a request to fail. The name becomes part of the test's name, and refusedPort sends
// the path to a port without a listener instead of to the canned server.
struct FailureCase {
  const char* name;
  std::string path;
  long timeoutMs;
  bool refusedPort;
};

class HttpFailures : public ::testing::TestWithParam<FailureCase> {};

// Whatever the cause, the caller sees the same shape: status 0, an error text and no body. That
// holds for the oversized answer too, although the server did send status 200 and data, so a
// cut-off body never reaches the caller.
TEST_P(HttpFailures, AreReportedAsNetworkErrorsWithStatusZero) {
  CannedServer server({{"/hang", {200, "", 0, true}},
                       {"/huge", {200, std::string(HttpClient::kMaxAnswerBytes + 1, 'x'), 0, false}}});
  const FailureCase& c = GetParam();
  const std::string url = c.refusedPort ? "http://127.0.0.1:" + std::to_string(freePort()) + c.path : server.url(c.path);
  HttpClient client;
  std::optional<HttpResponse> answer;
  client.request(asker, {"GET", url, {}, "", c.timeoutMs},
                 [&](const HttpResponse& r) { answer = r; });
  ASSERT_TRUE(pumpUntil(client, [&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->networkError);
  EXPECT_EQ(answer->status, 0);
  EXPECT_FALSE(answer->error.empty());
  EXPECT_TRUE(answer->body.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HttpFailures,
                         ::testing::Values(FailureCase{"refused", "/x", 0, true},
                                           FailureCase{"timeout", "/hang", 200, false},
                                           FailureCase{"oversized", "/huge", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the failures above: once a full HTTP answer is in, networkError stays false,
// and status and body are passed on even for a 500. Callers have to check both fields.
TEST(HttpClientTest, AnErrorStatusIsAnAnswerNotANetworkError) {
  CannedServer server({{"/broken", {500, "oops"}}});
  HttpClient client;
  std::optional<HttpResponse> answer;
  client.request(asker, {"GET", server.url("/broken")},
                 [&](const HttpResponse& r) { answer = r; });
  ASSERT_TRUE(pumpUntil(client, [&] { return answer.has_value(); }));
  EXPECT_FALSE(answer->networkError);
  EXPECT_EQ(answer->status, 500);
  EXPECT_EQ(answer->body, "oops");
}

// The pump before the cancel lets the transfer get under way, so a running request is cancelled
// and not merely a queued one. Cancelling the same id again returns false, since nothing is left
// to cancel. The other path answers 150 ms later than the cancelled one would have.
TEST(HttpClientTest, ACancelledRequestNeverCompletes) {
  CannedServer server({{"/list", {200, "late", 100}}, {"/other", {200, "other", 250}}});
  HttpClient client;
  int calls = 0;
  bool otherDone = false;
  const RequestId id = client.request(asker, {"GET", server.url("/list")},
                                      [&](const HttpResponse&) { ++calls; });
  client.request(asker, {"GET", server.url("/other")},
                 [&](const HttpResponse&) { otherDone = true; });
  client.pump();
  EXPECT_TRUE(client.cancel(id));
  EXPECT_FALSE(client.cancel(id));
  // The later answer arriving proves the cancelled one had time to come too.
  ASSERT_TRUE(pumpUntil(client, [&] { return otherDone; }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client.inFlight(), 0u);
}

// The counter is declared outside the inner block so that it can be read after the client's end.
// The destructor has to drop the pending request without calling its completion, whose captures
// may be gone by then.
TEST(HttpClientTest, NoCompletionRunsAfterTheClientIsGone) {
  CannedServer server({{"/hang", {200, "", 0, true}}});
  int calls = 0;
  {
    HttpClient client;
    client.request(asker, {"GET", server.url("/hang")},
                   [&](const HttpResponse&) { ++calls; });
    client.pump();
  }
  EXPECT_EQ(calls, 0);
}

TEST(HttpClientTest, UnsafeRequestsAreRefusedWithoutBeingSent) {
  CannedServer server({});
  HttpClient client({}, [](std::string_view) {});
  // In turn: a method that is not allowed, two schemes other than http, a space in the address, a
  // line break that would smuggle in a second header, and a colon inside a header name.
  const std::vector<HttpRequest> unsafe{
      {"TRACE", server.url("/x")},
      {"GET", "file:///etc/passwd"},
      {"GET", "ftp://127.0.0.1/x"},
      {"GET", server.url("/a b")},
      {"GET", server.url("/x"), {{"X-Nick", "a\r\nInjected: 1"}}},
      {"GET", server.url("/x"), {{"Bad:Name", "v"}}},
  };
  std::vector<HttpResponse> answers;
  for (const auto& r : unsafe) client.request(asker, r, [&](const HttpResponse& a) { answers.push_back(a); });
  EXPECT_TRUE(answers.empty()) << "refusals also complete from pump";
  // A single pump delivers all the refusals, as no network is involved.
  client.pump();
  ASSERT_EQ(answers.size(), unsafe.size());
  for (const auto& a : answers) {
    EXPECT_TRUE(a.networkError);
    EXPECT_NE(a.error.find("refused"), std::string::npos) << a.error;
  }
  // The sent log lists only what really went out, so refused requests are missing from it.
  EXPECT_TRUE(client.sent().empty());
  EXPECT_TRUE(server.received().empty());
}


// A hostile answer many megabytes long, one array inside another.
std::string nested(std::size_t bytes) { return std::string(bytes / 2, '[') + std::string(bytes / 2, ']'); }

TEST(HttpClientTest, AnAnswerOverTheRequestsLimitIsRefusedBeforeItsBodyComes) {
  // The server announces 6 MB and never sends them: only the announced length can end this early.
  CannedServer server({{"/huge", {200, std::string(6 << 20, ' '), 0, false, true}}});
  HttpClient client;
  std::optional<HttpResponse> answer;
  HttpRequest request{"GET", server.url("/huge")};
  request.maxAnswerBytes = 16 * 1024;
  client.request(asker, request, [&](const HttpResponse& r) { answer = r; });
  ASSERT_TRUE(pumpUntil(client, [&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->networkError);
  EXPECT_EQ(answer->error, "answer larger than 16384 bytes");
}

struct JsonCase {
  const char* name;
  std::string body;
  bool parsed;
  std::string error;
};

class JsonAnswers : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonAnswers, AreParsedWithinTheirDepth) {
  const JsonCase& c = GetParam();
  CannedServer server({{"/answer", {200, c.body}}});
  std::vector<std::string> log;
  HttpClient client({}, [&](std::string_view line) { log.emplace_back(line); });
  std::optional<HttpResponse> answer;
  HttpRequest request{"GET", server.url("/answer")};
  request.jsonMaxDepth = 4;
  client.request(asker, request, [&](const HttpResponse& r) { answer = r; });
  ASSERT_TRUE(pumpUntil(client, [&] { return answer.has_value(); }));
  EXPECT_FALSE(answer->networkError);
  EXPECT_EQ(answer->json.has_value(), c.parsed);
  EXPECT_EQ(answer->error, c.error);
  EXPECT_EQ(answer->body, c.body) << "the text stays for whoever wants it";
  EXPECT_EQ(log.empty(), c.parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JsonAnswers,
    ::testing::Values(JsonCase{"four_deep", R"({"records":[{"user":["a"]}]})", true, ""},
                      JsonCase{"five_deep", R"({"records":[{"user":[["a"]]}]})", false, "answer nested deeper than 4"},
                      JsonCase{"nested_6_mb", nested(6 << 20), false, "answer nested deeper than 4"},
                      JsonCase{"not_json", "<html>Bad gateway</html>", false, "answer not JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClientTest, JsonIsParsedOffTheThreadThatPumps) {
  // The worker is held in a served origin's handler, so an answer to parse must wait for it: if the
  // parse ran in pump() instead, this answer would complete while the worker is still held.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  CannedServer server({{"/answer", {200, R"({"success":true})"}}});
  HttpClient client;
  client.serve("test://held", [released](const HttpRequest&) {
    released.wait();
    HttpResponse r;
    r.status = 200;
    r.body = "{}";
    return r;
  });
  bool heldDone = false;
  std::optional<HttpResponse> answer;
  client.request(asker, {"GET", "test://held/x"}, [&](const HttpResponse&) { heldDone = true; });
  HttpRequest parsed{"GET", server.url("/answer")};
  parsed.jsonMaxDepth = 4;
  client.request(asker, parsed, [&](const HttpResponse& r) { answer = r; });
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) client.pump(10);
  ASSERT_EQ(server.received().size(), 1u) << "the answer was there to be parsed";
  EXPECT_FALSE(answer.has_value());
  release.set_value();
  ASSERT_TRUE(pumpUntil(client, [&] { return answer.has_value() && heldDone; }));
  EXPECT_TRUE(answer->json && (*answer->json)["success"] == true);
}

TEST(HttpClientTest, AServedOriginAnswersOnTheWorkerUnderTheSameRules) {
  HttpClient client;
  std::thread::id handlerThread;
  std::vector<std::string> seen;
  client.serve("embedded://ranking", [&](const HttpRequest& r) {
    handlerThread = std::this_thread::get_id();
    seen.push_back(r.method + " " + r.url + " " + std::string(r.header("content-type")) + " " + r.body);
    HttpResponse answer;
    answer.status = 200;
    answer.body = r.url.ends_with("/big") ? std::string(20000, ' ') : R"({"success":true})";
    return answer;
  });
  std::vector<HttpResponse> answers;
  auto leaving = std::make_unique<Owner>();
  HttpRequest post{"POST", "embedded://ranking/quobs/device/register", {{"Content-Type", " application/json"}}, "{}"};
  post.jsonMaxDepth = 4;
  client.request(asker, post, [&](const HttpResponse& r) { answers.push_back(r); });
  HttpRequest big{"GET", "embedded://ranking/big"};
  big.maxAnswerBytes = 16 * 1024;
  client.request(asker, big, [&](const HttpResponse& r) { answers.push_back(r); });
  client.request(*leaving, {"GET", "embedded://ranking/gone"}, [&](const HttpResponse& r) { answers.push_back(r); });
  // Not this origin: a name that only starts the same is refused like any other non-http address.
  client.request(asker, {"GET", "embedded://rankings/x"}, [&](const HttpResponse& r) { answers.push_back(r); });
  leaving.reset();
  EXPECT_TRUE(answers.empty()) << "nothing runs before pump";
  ASSERT_TRUE(client.drain(3000));
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[0].networkError) << "the refusal is ready first";
  EXPECT_EQ(answers[1].status, 200);
  EXPECT_TRUE(answers[1].json && (*answers[1].json)["success"] == true);
  EXPECT_TRUE(answers[2].networkError);
  EXPECT_EQ(answers[2].error, "answer larger than 16384 bytes");
  EXPECT_NE(handlerThread, std::this_thread::get_id());
  EXPECT_EQ(seen.front(), "POST embedded://ranking/quobs/device/register  application/json {}");
  EXPECT_EQ(client.sent().size(), 3u) << "served requests are logged as sent";

  client.stopServing("embedded://ranking");
  std::optional<HttpResponse> after;
  client.request(asker, {"GET", "embedded://ranking/x"}, [&](const HttpResponse& r) { after = r; });
  ASSERT_TRUE(pumpUntil(client, [&] { return after.has_value(); }));
  EXPECT_TRUE(after->networkError);
}

TEST(HttpClientTest, StopServingWaitsForTheCallInProgressAndFailsTheQueuedOnes) {
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> calls{0};
  HttpClient client;
  client.serve("test://slow", [&, released](const HttpRequest&) {
    if (calls++ == 0) entered.set_value();
    released.wait();
    return HttpResponse{};
  });
  std::vector<HttpResponse> answers;
  client.request(asker, {"GET", "test://slow/1"}, [&](const HttpResponse& r) { answers.push_back(r); });
  client.request(asker, {"GET", "test://slow/2"}, [&](const HttpResponse& r) { answers.push_back(r); });
  entered.get_future().wait();
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    client.stopServing("test://slow");
    stopped = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(stopped) << "the first call still runs";
  release.set_value();
  stopper.join();
  ASSERT_TRUE(client.drain(3000));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].networkError);
  EXPECT_TRUE(answers[1].networkError);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
