// The client against a local canned server: exact requests, several in flight, failures,
// cancellation, and completions only from pump().

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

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

}  // namespace
}  // namespace engine
