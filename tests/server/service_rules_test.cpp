// The service's rules over HTTP on loopback, run against both stores.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "server/sqlite_store.h"
#include "blocking_store.h"
#include "test_support.h"

namespace rankd::test {
namespace {

using nlohmann::json;

// One redis-server for the whole binary; each harness uses its own key prefix.
RedisServer* sharedRedis() {
  // Built on the first call and kept until the process ends. SQLite variants never reach this
  // call, so a run of them alone constructs no server.
  static RedisServer server;
  return &server;
}

// Each TEST_P below runs once per backend, with GetParam() naming the store, so a rule written
// once holds for both stores or fails under the name of the one that breaks it.
class ServiceRules : public ::testing::TestWithParam<Backend> {
 protected:
  // The backend is compared first, so the SQLite variant does not touch Redis. A skip raised in
  // SetUp also keeps the test body from running, so bodies may assume their store is available.
  void SetUp() override {
    if (GetParam() == Backend::redis && !sharedRedis()->running()) {
      GTEST_SKIP() << "redis-server binary not found: the Redis backend is not tested";
    }
  }
  // Arguments are rate and burst for the device limit, then for the address limit. A rate of 0
  // turns a limit off, so a plain makeHarness() never answers 429 however many requests a test
  // sends. The caller owns the harness, and two calls give two separate rankings.
  std::unique_ptr<Harness> makeHarness(double deviceRate = 0, double deviceBurst = 1, double addressRate = 0,
                                       double addressBurst = 1) {
    return std::make_unique<Harness>(GetParam(), GetParam() == Backend::redis ? sharedRedis() : nullptr, deviceRate, deviceBurst, addressRate, addressBurst);
  }
};

// One write to play against the service. A registration carries no mode or record, so those two
// keep their zero defaults and are not read.
struct Step {
  enum Kind { submit, registration } kind;
  std::string device;
  std::string name;
  int mode = 0;
  long long record = 0;
};
Step sub(std::string device, std::string name, int mode, long long record) {
  return {Step::submit, std::move(device), std::move(name), mode, record};
}
Step reg(std::string device, std::string name) { return {Step::registration, std::move(device), std::move(name)}; }

// The steps are played in order on an empty ranking, then `asking` requests the listing of `mode`.
// Positions count the entries ahead, starting at zero: with 30 and 20 ahead of a 10, the 10 is at
// position 2.
struct RuleCase {
  const char* what;
  std::vector<Step> steps;
  int mode;
  std::string asking;
  // Expected listing as (user, record), best first.
  std::vector<std::pair<std::string, int>> records;
  // Expected own entry; position -1 when the device must get no `record` and no `position`.
  std::string ownUser;
  int ownRecord = 0;
  int position = -1;
};

// Expected top of the twelveDevices() ranking, best first. firstScores(10) runs from 12 down to 3,
// giving p12 to p3 and leaving out p2 and p1.
std::vector<std::pair<std::string, int>> firstScores(int count) {
  std::vector<std::pair<std::string, int>> out;
  for (int score = 12; score > 12 - count; --score) out.push_back({"p" + std::to_string(score), score});
  return out;
}

// Scores are submitted in rising order, so each newcomer goes to the top and d1, with score 1,
// ends behind eleven others. That puts it outside the ten listed, at position 11.
std::vector<Step> twelveDevices() {
  std::vector<Step> steps;
  for (int score = 1; score <= 12; ++score) steps.push_back(sub("d" + std::to_string(score), "p" + std::to_string(score), 1, score));
  return steps;
}

// Ties turn on when a device reached its best, not on when it first or last wrote. Ana's 40, Bea's
// 50, then Ana's 50 leaves Ana second, because her 50 is the later one. Ana's 50, Bea's 50, then a
// 20 or another 50 from Ana leaves her first, because neither improves her best and so neither
// renews her arrival.
const std::vector<RuleCase> kRules = {
    {"higher score first", {sub("a", "ana", 0, 10), sub("b", "bea", 0, 30), sub("c", "cai", 0, 20)}, 0, "a",
     {{"bea", 30}, {"cai", 20}, {"ana", 10}}, "ana", 10, 2},
    {"a tie goes to who reached the score first", {sub("a", "ana", 0, 50), sub("b", "bea", 0, 50)}, 0, "b",
     {{"ana", 50}, {"bea", 50}}, "bea", 50, 1},
    {"reaching a tie later ranks behind", {sub("a", "ana", 0, 40), sub("b", "bea", 0, 50), sub("a", "ana", 0, 50)}, 0,
     "a", {{"bea", 50}, {"ana", 50}}, "ana", 50, 1},
    {"a lower submission keeps the best and its place",
     {sub("a", "ana", 0, 50), sub("b", "bea", 0, 50), sub("a", "ana", 0, 20)}, 0, "a", {{"ana", 50}, {"bea", 50}},
     "ana", 50, 0},
    {"an equal submission keeps the first arrival",
     {sub("a", "ana", 0, 50), sub("b", "bea", 0, 50), sub("a", "ana", 0, 50)}, 0, "a", {{"ana", 50}, {"bea", 50}},
     "ana", 50, 0},
    {"a device without an entry gets the list only", {sub("a", "ana", 0, 50), reg("z", "zoe")}, 0, "z",
     {{"ana", 50}}, "", 0, -1},
    {"an entry in the other mode does not count", {sub("a", "ana", 0, 50)}, 1, "a", {}, "", 0, -1},
    {"modes rank apart", {sub("a", "ana", 0, 10), sub("a", "ana", 1, 99), sub("b", "bea", 0, 20)}, 0, "a",
     {{"bea", 20}, {"ana", 10}}, "ana", 10, 1},
    {"a registration renames the entry", {sub("a", "ana", 0, 50), reg("a", "ANA2")}, 0, "a", {{"ANA2", 50}},
     "ANA2", 50, 0},
    {"a losing submission still renames", {sub("a", "ana", 0, 50), sub("a", "ann", 0, 10)}, 0, "a", {{"ann", 50}},
     "ann", 50, 0},
    {"the latest nickname shows in every mode", {sub("a", "ana", 0, 5), sub("a", "ana", 1, 7), reg("a", "eva")}, 1,
     "a", {{"eva", 7}}, "eva", 7, 0},
    {"only ten are listed; the asker's place counts all ahead", twelveDevices(), 1, "d1", firstScores(10), "p1", 1,
     11},
    {"a nickname with quotes, backslashes and accents arrives intact",
     {sub("a", "Zo\xc3\xab \"q\" \\", 0, 3), sub("b", "\xe5\xb0\x8f\xe6\x98\x8e", 0, 4)}, 0, "a",
     {{"\xe5\xb0\x8f\xe6\x98\x8e", 4}, {"Zo\xc3\xab \"q\" \\", 3}}, "Zo\xc3\xab \"q\" \\", 3, 1},
    {"a device id with a slash and a space is one id", {sub("x/y z", "sly", 0, 8), sub("x", "ex", 0, 9)}, 0, "x/y z",
     {{"ex", 9}, {"sly", 8}}, "sly", 8, 1},
    {"a score of 0 is an entry", {sub("a", "ana", 1, 0)}, 1, "a", {{"ana", 0}}, "ana", 0, 0},
};

TEST_P(ServiceRules, RankingRules) {
  for (const RuleCase& rule : kRules) {
    SCOPED_TRACE(rule.what);
    // A new harness for each case: the cases reuse the ids a, b and c, and entries left from one
    // would change the ranking of the next.
    auto harness = makeHarness();
    for (const Step& step : rule.steps) {
      Reply reply = step.kind == Step::submit ? harness->submit(step.device, step.name, step.mode, step.record)
                                              : harness->registerDevice(step.device, step.name);
      ASSERT_EQ(reply.status, 200) << reply.body;
      // The whole body is compared, so an extra member fails too. Submissions that do not beat the
      // stored best get this same success answer.
      ASSERT_EQ(reply.json(), json({{"success", true}}));
    }
    Reply reply = harness->topTen(rule.mode, rule.asking);
    ASSERT_EQ(reply.status, 200) << reply.body;
    json answer = reply.json();
    EXPECT_EQ(answer["success"], true);
    std::vector<std::pair<std::string, int>> records;
    for (const json& entry : answer["records"]) records.push_back({entry["user"], entry["record"]});
    // Comparing the vectors checks order and length as well as content, which is how the limit of
    // ten entries is tested.
    EXPECT_EQ(records, rule.records);
    // A device without an entry must find both members absent. A null or a -1 in their place would
    // fail here.
    if (rule.position < 0) {
      EXPECT_FALSE(answer.contains("record")) << reply.body;
      EXPECT_FALSE(answer.contains("position")) << reply.body;
    } else {
      // nlohmann builds an object from a list of pairs that start with a string. If the answer has
      // no `record`, indexing yields null, so the comparison fails instead of throwing.
      EXPECT_EQ(answer["record"], json({{"user", rule.ownUser}, {"record", rule.ownRecord}}));
      EXPECT_EQ(answer["position"], rule.position);
    }
  }
}

// One raw request and the status it must be refused with. Method, path and content type are part
// of the case because some of the faults lie there and not in the body.
struct BadCase {
  const char* what;
  std::string method;
  std::string path;
  std::string body;
  int status;
  std::string contentType = " application/json";
};

// Puts raw JSON text after a fixed device id. Nothing is escaped, so callers can pass malformed or
// repeated members. The id is the one the test gives a good entry beforehand, so a bad submission
// that got through would land on that entry.
std::string submission(const std::string& members) { return "{\"deviceID\":\"dev\"," + members + "}"; }

const std::vector<BadCase> kBadInputs = {
    {"body over the size limit", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"x\",\"mode\":0,\"record\":999,\"pad\":\"" + std::string(5000, 'p') + "\""), 413},
    {"not JSON", "POST", "/quobs/record/json/new/", "{\"deviceID\":\"dev\",", 400},
    {"a JSON array", "POST", "/quobs/record/json/new/", "[1,2]", 400},
    {"nested deep", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"x\",\"mode\":0,\"record\":999,\"n\":[[[[[[[[1]]]]]]]]"), 400},
    {"record as a string", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":0,\"record\":\"999\""), 400},
    {"record with a fraction", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":0,\"record\":99.5"), 400},
    {"mode as a string", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":\"0\",\"record\":999"), 400},
    {"user missing", "POST", "/quobs/record/json/new/", submission("\"mode\":0,\"record\":999"), 400},
    {"user null", "POST", "/quobs/record/json/new/", submission("\"user\":null,\"mode\":0,\"record\":999"), 400},
    {"device id a number", "POST", "/quobs/record/json/new/", "{\"deviceID\":7,\"user\":\"x\",\"mode\":0,\"record\":999}", 400},
    {"negative record", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":0,\"record\":-1"), 400},
    {"record beyond any game", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":0,\"record\":1000001"), 400},
    {"record past 64 bits", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"x\",\"mode\":0,\"record\":18446744073709551616"), 400},
    {"mode 2", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":2,\"record\":999"), 400},
    {"mode -1", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":-1,\"record\":999"), 400},
    {"empty device id", "POST", "/quobs/record/json/new/", "{\"deviceID\":\"\",\"user\":\"x\",\"mode\":0,\"record\":9}", 400},
    {"overlong device id", "POST", "/quobs/record/json/new/",
     "{\"deviceID\":\"" + std::string(129, 'd') + "\",\"user\":\"x\",\"mode\":0,\"record\":9}", 400},
    {"nickname of 13 bytes", "POST", "/quobs/record/json/new/", submission("\"user\":\"abcdefghijklm\",\"mode\":0,\"record\":999"), 400},
    {"nickname of 12 bytes ending in a split letter", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"abcdefghijk\xc3\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a lone surrogate", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"\\ud800\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a control character", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"a\\u0000b\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a right-to-left override", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"ab\u202ecd\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a raw isolate control", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"ab\xe2\x81\xa6" "cd\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a right-to-left mark", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"ab\u200fcd\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a C1 control", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"ab\u0085cd\",\"mode\":0,\"record\":999"), 400},
    // Invisible characters would let one player wear another's nickname with a mark no one sees.
    {"nickname with a zero-width space", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"ana\u200b\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a zero-width joiner", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"an\u200da\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a word joiner", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"an\u2060a\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a byte-order mark", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"\ufeffana\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a raw tag character", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"ana\xf3\xa0\x80\xa1\",\"mode\":0,\"record\":999"), 400},
    {"nickname with the last tag character", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"ana\\udb40\\udc7f\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a line separator", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"an\u2028a\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a paragraph separator", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"an\u2029a\",\"mode\":0,\"record\":999"), 400},
    {"nickname with a soft hyphen", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"an\u00ada\",\"mode\":0,\"record\":999"), 400},
    {"registration with a zero-width space", "POST", "/quobs/device/register",
     "{\"deviceID\":\"dev\",\"so\":\"i\",\"locate\":\"ES\",\"username\":\"go\u200bod\"}", 400},
    {"listing id with an escaped zero-width space", "GET", "/quobs/records/time/json/10/de%E2%80%8Bv", "", 400},
    {"registration with a bidi override", "POST", "/quobs/device/register",
     "{\"deviceID\":\"dev\",\"so\":\"i\",\"locate\":\"ES\",\"username\":\"\\u202egood\"}", 400},
    {"bytes after the JSON value", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"x\",\"mode\":0,\"record\":999") + "{\"record\":1}", 400},
    {"a NUL and a second value after the JSON value", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"x\",\"mode\":0,\"record\":999") + std::string(1, '\0') + "{\"record\":1}", 400},
    {"a repeated member name", "POST", "/quobs/record/json/new/",
     submission("\"user\":\"x\",\"mode\":0,\"record\":1,\"record\":999"), 400},
    {"a repeated member name in a registration", "POST", "/quobs/device/register",
     "{\"deviceID\":\"dev\",\"so\":\"i\",\"locate\":\"ES\",\"username\":\"a\",\"deviceID\":\"dev2\"}", 400},
    {"not JSON content type", "POST", "/quobs/record/json/new/", submission("\"user\":\"x\",\"mode\":0,\"record\":999"),
     415, " text/plain"},
    {"registration with an overlong nickname", "POST", "/quobs/device/register",
     "{\"deviceID\":\"dev\",\"so\":\"i\",\"locate\":\"ES\",\"username\":\"abcdefghijklm\"}", 400},
    {"registration without a country", "POST", "/quobs/device/register",
     "{\"deviceID\":\"dev\",\"so\":\"i\",\"username\":\"bad\"}", 400},
    {"registration with a model string as a number", "POST", "/quobs/device/register",
     "{\"deviceID\":\"dev\",\"so\":1,\"locate\":\"ES\",\"username\":\"bad\"}", 400},
    {"unknown path", "POST", "/quobs/record/json/old/", submission("\"user\":\"x\",\"mode\":0,\"record\":999"), 404},
    {"unknown mode word in a listing", "GET", "/quobs/records/fast/json/10/dev", "", 404},
    {"GET on the submission path", "GET", "/quobs/record/json/new/", "", 405},
    {"DELETE on the registration path", "DELETE", "/quobs/device/register", "", 405},
    {"POST on a listing", "POST", "/quobs/records/time/json/10/dev", submission("\"user\":\"x\",\"mode\":0,\"record\":999"), 405},
    {"listing with an empty device id", "GET", "/quobs/records/time/json/10/", "", 400},
    {"listing with a broken escape", "GET", "/quobs/records/time/json/10/de%zz", "", 400},
    {"listing with an escaped control byte", "GET", "/quobs/records/time/json/10/de%0Av", "", 400},
    {"listing id that is not UTF-8", "GET", "/quobs/records/time/json/10/%C3%28", "", 400},
    {"listing id with an overlong encoding", "GET", "/quobs/records/time/json/10/%C0%AF", "", 400},
    {"listing id with an encoded surrogate", "GET", "/quobs/records/move/json/10/%ED%A0%80", "", 400},
    {"listing id cut inside a letter", "GET", "/quobs/records/move/json/10/ab%E2%82", "", 400},
};

TEST_P(ServiceRules, BadInputIsRefusedAndStoresNothing) {
  auto harness = makeHarness();
  ASSERT_EQ(harness->submit("dev", "good", 0, 5).status, 200);
  for (const BadCase& bad : kBadInputs) {
    SCOPED_TRACE(bad.what);
    Reply reply = request(harness->port(), bad.method, bad.path, bad.body, bad.contentType);
    EXPECT_EQ(reply.status, bad.status) << reply.body;
    json answer = reply.json();
    ASSERT_TRUE(answer.is_object()) << reply.body;
    EXPECT_EQ(answer["success"], false);
    EXPECT_TRUE(answer["error"].is_string() && !answer["error"].get<std::string>().empty());
  }
  EXPECT_EQ(entryCount(harness->store(), 0), 1u);
  EXPECT_EQ(entryCount(harness->store(), 1), 0u);
  json answer = harness->topTen(0, "dev").json();
  EXPECT_EQ(answer["records"], json::parse(R"([{"user":"good","record":5}])"));
}

// Random writes go to both the service and a simple in-memory model, and after each round one
// listing is compared in full. The model sorts everything on every question, so it shares no
// ranking shortcut with the stores.
TEST_P(ServiceRules, PositionsMatchABruteForceRanking) {
  auto harness = makeHarness();
  struct Best {
    long long score;
    long long arrival;
  };
  // Entries are kept per mode, but nicknames belong to the device: one name map serves both modes,
  // so a rename shows in each.
  std::array<std::map<std::string, Best>, 2> oracle;
  std::map<std::string, std::string> names;
  long long arrivals = 0;
  // The seed is fixed and mt19937's sequence is set by the standard. Taking remainders instead of
  // using a distribution, whose results vary between libraries, makes a failing round repeat
  // everywhere.
  std::mt19937 random(20261222);
  auto expectedListing = [&](int mode, const std::string& asking) {
    std::vector<std::pair<std::string, Best>> all(oracle[mode].begin(), oracle[mode].end());
    // No two entries share an arrival number, so the order is total and it does not matter that
    // std::sort is unstable.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a.second.score != b.second.score ? a.second.score > b.second.score : a.second.arrival < b.second.arrival;
    });
    json records = json::array();
    for (std::size_t i = 0; i < all.size() && i < 10; ++i) records.push_back({{"user", names[all[i].first]}, {"record", all[i].second.score}});
    json answer{{"success", true}, {"records", records}};
    // Searches the full order and not just the ten listed, so an asker in 15th place gets position
    // 14. An asker without an entry leaves both members out.
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].first == asking) {
        answer["record"] = {{"user", names[asking]}, {"record", all[i].second.score}};
        answer["position"] = i;
      }
    }
    return answer;
  };
  for (int round = 0; round < 300; ++round) {
    std::string device = "dev" + std::to_string(random() % 30);
    int mode = static_cast<int>(random() % 2);
    // Scores from a small range so ties are common.
    long long score = random() % 40;
    // The device's number is part of the name, so "n417" can only be dev17 and a name shown for
    // the wrong device is caught. Five variants per device make renames frequent.
    std::string name = "n" + std::to_string(random() % 5) + device.substr(3);
    // About one round in eight only registers. That changes the nickname and must leave scores and
    // arrivals alone, so the oracle is not touched.
    if (random() % 8 == 0) {
      ASSERT_EQ(harness->registerDevice(device, name).status, 200);
    } else {
      ASSERT_EQ(harness->submit(device, name, mode, score).status, 200);
      auto& best = oracle[mode];
      auto it = best.find(device);
      // Only a first entry or a strictly higher score takes a new arrival number. A device at 20
      // that submits 20 again keeps its place among ties, while 21 moves it behind others already
      // at 21.
      if (it == best.end() || score > it->second.score) best[device] = {score, ++arrivals};
    }
    // Done after both kinds of write, because a submission that loses on score still renames.
    names[device] = name;
    // Drawn from 32 ids while only 30 ever write, so dev30 and dev31 always ask without an entry.
    std::string asking = "dev" + std::to_string(random() % 32);
    int askMode = static_cast<int>(random() % 2);
    Reply reply = harness->topTen(askMode, asking);
    // The whole answer is compared, so a stray `record` or `position` fails as well. nlohmann
    // compares signed and unsigned integers by value, so the model's number types do not matter.
    ASSERT_EQ(reply.json(), expectedListing(askMode, asking)) << "round " << round;
  }
}

TEST_P(ServiceRules, RateLimitsPerDeviceAndPerAddress) {
  {
    // A refill slow enough that the test never sees a token come back.
    auto harness = makeHarness(0.001, 2);
    // This submission and the listing after it each spend one of the device's two tokens, so both
    // kinds of request draw on the same bucket and the third is refused.
    EXPECT_EQ(harness->submit("a", "ana", 0, 1).status, 200);
    EXPECT_EQ(harness->topTen(0, "a").status, 200);
    // 90 would take first place if it were stored, which the listing asked for by b would reveal.
    Reply limited = harness->submit("a", "ana", 0, 90);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.json()["success"], false);
    EXPECT_EQ(harness->submit("b", "bea", 0, 2).status, 200) << "another device has its own bucket";
    // This spends b's second and last token, so another request from b in this block would be
    // refused.
    EXPECT_EQ(harness->topTen(0, "b").json()["records"][0]["record"], 2) << "the limited submission stored nothing";
  }
  {
    auto harness = makeHarness(0, 1, 0.001, 3);
    // Three devices use up the three tokens of the one address they share. The device limit is off
    // here, so the 429 that follows can only come from the address, and it shows that
    // registrations count too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(harness->submit("d" + std::to_string(i), "x", 0, i).status, 200);
    EXPECT_EQ(harness->registerDevice("d9", "x").status, 429);
    EXPECT_EQ(request(harness->port(), "GET", "/healthz").status, 200) << "operations routes are not limited";
  }
  {
    // Requests naming a device from another network spend that network's allowance for the device,
    // never the device's own: a stranger who knows an id cannot lock its owner out.
    auto harness = makeHarness(0.001, 3);
    // The replies are ignored: the loop only has to use up the allowance, and the request after it
    // checks that it is gone.
    for (int i = 0; i < 25; ++i) {
      request(harness->port(), "GET", "/quobs/records/time/json/10/victim", "", "", "127.0.0.2");
    }
    EXPECT_EQ(request(harness->port(), "GET", "/quobs/records/time/json/10/victim", "", "", "127.0.0.2").status, 429);
    // The owner is heard from only after the stranger's flood, so the allowance must hold even
    // when the stranger named the id first. These two requests fit in the burst of 3.
    EXPECT_EQ(harness->submit("victim", "vic", 0, 5).status, 200);
    EXPECT_EQ(harness->topTen(0, "victim").status, 200);
  }
}

TEST_P(ServiceRules, HealthAndMetrics) {
  auto harness = makeHarness();
  ASSERT_EQ(harness->submit("a", "ana", 1, 7).status, 200);
  // Refused for its size, so it counts as a request with status 400 but adds no entry: the move
  // gauge below stays at 1.
  ASSERT_EQ(harness->submit("a", "ana", 1, 900000000).status, 400);
  Reply health = request(harness->port(), "GET", "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json()["success"], true);
  // Answers to unreadable requests are counted like any other.
  EXPECT_TRUE(rawExchange(harness->port(), "GET /healthz HTTP/2.0\r\nHost: x\r\n\r\n").starts_with("HTTP/1.1 505"));
  // HTTP/1.1 requires a Host header, so this request is refused although its path exists.
  EXPECT_TRUE(rawExchange(harness->port(), "GET /healthz HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 400"));
  Reply metrics = request(harness->port(), "GET", "/metrics");
  EXPECT_EQ(metrics.status, 200);
  // Each expected text ends in a newline, so a value of 1 cannot match 10. The duration count of 5
  // is two submissions, one health check and the two unreadable requests; the /metrics request is
  // not in its own answer.
  for (const char* line : {"rankd_requests_total{route=\"submit\",status=\"200\"} 1\n",
                           "rankd_requests_total{route=\"submit\",status=\"400\"} 1\n",
                           "rankd_requests_total{route=\"unknown\",status=\"505\"} 1\n",
                           "rankd_requests_total{route=\"unknown\",status=\"400\"} 1\n",
                           "rankd_entries{mode=\"move\"} 1\n", "rankd_entries{mode=\"time\"} 0\n",
                           "rankd_request_duration_seconds_count 5\n"}) {
    EXPECT_NE(metrics.body.find(line), std::string::npos) << line << "in:\n" << metrics.body;
  }
}

// Both requests go out in one write, and the listing can only show position 0 if the submission
// ahead of it has already been stored.
TEST_P(ServiceRules, KeepAliveAnswersPipelinedRequestsInOrder) {
  auto harness = makeHarness();
  std::string body = R"({"record":12,"user":"ana","mode":0,"deviceID":"a"})";
  std::string submit = "POST /quobs/record/json/new/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body;
  // As the last request it asks for the connection to be closed, which marks the end of the
  // exchange. The submission leaves it open.
  std::string listing = "GET /quobs/records/time/json/10/a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  std::string answer = rawExchange(harness->port(), submit + listing);
  // The closing brace makes this text match the submission's answer only, since the listing's
  // object has further members.
  std::size_t first = answer.find("{\"success\":true}");
  std::size_t second = answer.find("\"position\":0");
  EXPECT_NE(first, std::string::npos) << answer;
  EXPECT_NE(second, std::string::npos) << answer;
  EXPECT_LT(first, second);
  EXPECT_NE(answer.find("Connection: keep-alive"), std::string::npos);
}

// Names each variant after its backend instead of a number, so a failure or a filter shows which
// store it concerns.
INSTANTIATE_TEST_SUITE_P(Backends, ServiceRules, ::testing::Values(Backend::sqlite, Backend::redis),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace rankd::test

namespace rankd::test {
namespace {

// Two instances on one Redis share entries, names and the arrival order of ties.
TEST(RedisInstances, ShareOneRanking) {
  if (!sharedRedis()->running()) GTEST_SKIP() << "redis-server binary not found";
  // Both harnesses get this same prefix, and that is what makes them one ranking. With prefixes of
  // their own they would not see each other's entries.
  std::string prefix = "shared" + std::to_string(getpid()) + ":";
  Harness a(Backend::redis, sharedRedis(), 0, 1, 0, 1, {}, prefix, 0.1);
  Harness b(Backend::redis, sharedRedis(), 0, 1, 0, 1, {}, prefix, 0);
  ASSERT_EQ(a.submit("first", "ana", 0, 40).status, 200);
  ASSERT_EQ(b.submit("second", "bea", 0, 40).status, 200);
  ASSERT_EQ(a.registerDevice("second", "BEA").status, 200);
  nlohmann::json fromB = b.topTen(0, "second").json();
  // The two 40s arrived through different instances, so ana can be first only if arrivals are
  // numbered in common. BEA was renamed through a and is read through b.
  EXPECT_EQ(fromB["records"], nlohmann::json::parse(R"([{"user":"ana","record":40},{"user":"BEA","record":40}])"));
  EXPECT_EQ(fromB["position"], 1);
  // The asking device's own place is never cached: a write through the other instance shows at once.
  ASSERT_EQ(b.submit("second", "BEA", 0, 41).status, 200);
  // 41 beats ana's 40, so the device moves from position 1 to 0. The check is on the position
  // alone, not on the list.
  EXPECT_EQ(a.topTen(0, "second").json()["position"], 0);
}

}  // namespace
}  // namespace rankd::test

namespace rankd::test {
namespace {

// More pipelined answers than the server buffers per connection: it must pause reading while the
// output drains and then take up the requests it held back.
TEST(HttpServer, ALongPipelineIsAnsweredInFull) {
  Harness harness(Backend::sqlite, nullptr);
  // A full listing makes each answer about half a kilobyte.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(harness.submit("d" + std::to_string(i), "twelve_bytes", 0, 100 + i).status, 200);
  // Ten entries of 100 to 109 lie ahead of this 12, so every listing for it holds a full ten and
  // says position 10, the text counted at the end.
  ASSERT_EQ(harness.submit("a", "ana", 0, 12).status, 200);
  std::string requests;
  // At about half a kilobyte each, 3000 answers come to roughly 1.5 MB waiting on one connection.
  constexpr int kCount = 3000;
  for (int i = 0; i < kCount; ++i) {
    requests += "GET /quobs/records/time/json/10/a HTTP/1.1\r\nHost: x\r\n";
    // Only the last request closes the connection. An earlier close would cut off the ones behind
    // it.
    requests += i + 1 == kCount ? "Connection: close\r\n\r\n" : "\r\n";
  }
  std::string answer = rawExchange(harness.port(), requests);
  int answered = 0;
  // Stepping one past each hit keeps the same match from being found again. The exact total rules
  // out repeated answers as well as lost ones.
  for (std::size_t at = 0; (at = answer.find("\"position\":10", at)) != std::string::npos; ++at) ++answered;
  EXPECT_EQ(answered, kCount);
}

}  // namespace
}  // namespace rankd::test

namespace rankd::test {
namespace {

// A hostile path or device id must not break the one-line, one-JSON-object request log.
TEST(RequestLog, OneParsableLinePerRequest) {
  SqliteStore store(":memory:");
  RateLimiter off(0, 1, [] { return 0.0; });
  Metrics metrics;
  Service service(store, off, off, metrics, Limits{});
  std::string log;
  std::string body = R"({"record":3,"user":"x","mode":0,"deviceID":"evil\"}{\"status\":500"})";
  service.handle({"POST", "/quobs/record/json/new/", body, "", "10.0.0.1"}, &log);
  service.handle({"GET", "/nope\"\r\n\x01\xff", "", "", "10.0.0.2"}, &log);
  // UTF-8 stays as it is, so the logged id matches the stored one byte for byte.
  service.handle({"GET", "/quobs/records/time/json/10/d%C3%A9vice-%E2%82%AC", "", "", "10.0.0.3"}, &log);
  service.refuseUnreadable(431, "request head too large", "10.0.0.4", 0, &log);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(log.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 4u) << log;
  std::vector<nlohmann::json> parsed;
  for (const std::string& line : lines) {
    parsed.push_back(nlohmann::json::parse(line, nullptr, false));
    ASSERT_TRUE(parsed.back().is_object()) << line;
    EXPECT_TRUE(parsed.back()["ts"].is_string()) << line;
  }
  EXPECT_EQ(parsed[0]["status"], 200);
  EXPECT_EQ(parsed[0]["device"], "evil\"}{\"status\":500");
  EXPECT_EQ(parsed[0]["addr"], "10.0.0.1");
  EXPECT_EQ(parsed[1]["status"], 404);
  EXPECT_EQ(parsed[1]["path"], "/nope\"\r\n\u0001\ufffd") << "a stray byte becomes U+FFFD";
  EXPECT_NE(lines[2].find("\"device\":\"d\xc3\xa9vice-\xe2\x82\xac\""), std::string::npos) << lines[2];
  EXPECT_EQ(parsed[3]["status"], 431);
  EXPECT_EQ(parsed[3]["addr"], "10.0.0.4");
}

}  // namespace
}  // namespace rankd::test
