// The connection layer over real sockets: deadlines, the output cap, strict framing, HEAD, and requests
// and closes that arrive in pieces.
#include "server/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "blocking_store.h"
#include "test_support.h"

namespace rankd::test {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool sendAll(int fd, const std::string& bytes) {
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Whatever the server sent before closing, or nullopt when it has neither sent nor closed yet.
std::optional<std::string> answerIfClosed(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The value of the metric line that starts with `name` (followed by a space), or -1 when absent.
double metric(std::uint16_t port, const std::string& name) {
  std::string page = "\n" + request(port, "GET", "/metrics").body;
  std::size_t at = page.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::stod(page.substr(at + name.size() + 2));
}

// A client trickling one header byte at a time, as slowloris does, is cut off at the whole-request
// deadline however steadily it sends; a normal client on the same single worker is answered meanwhile.
TEST(HttpServer, ASlowlorisClientIsClosedAtTheRequestDeadline) {
  HarnessOptions options;
  options.server.workers = 1;
  options.server.requestSeconds = 1;
  Harness harness(Backend::sqlite, nullptr, options);
  int slow = connectLoopback(harness.port());
  ASSERT_GE(slow, 0);
  std::string trickle = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 200; ++i) trickle += "X-Pad: " + std::to_string(i) + "\r\n";
  auto started = Clock::now();
  std::optional<std::string> answer;
  bool normalAnswered = false;
  for (std::size_t i = 0; i < trickle.size() && secondsSince(started) < 4; ++i) {
    if (!sendAll(slow, trickle.substr(i, 1))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!normalAnswered && secondsSince(started) > 0.3) {
      auto asked = Clock::now();
      EXPECT_EQ(request(harness.port(), "GET", "/healthz").status, 200);
      EXPECT_LT(secondsSince(asked), 0.5) << "a normal client waited behind the slow one";
      normalAnswered = true;
    }
    if ((answer = answerIfClosed(slow))) break;
  }
  double closedAfter = secondsSince(started);
  close(slow);
  ASSERT_TRUE(answer) << "still open after " << closedAfter << " s of trickling";
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 408")) << *answer;
  EXPECT_GE(closedAfter, 1.0);
  EXPECT_LT(closedAfter, 2.0);
  EXPECT_TRUE(normalAnswered);
  // The 408 is timed from the request's first byte, like any answer, not as if it took no time.
  EXPECT_GE(metric(harness.port(), "rankd_request_duration_seconds_sum"), 1.0);
  EXPECT_EQ(metric(harness.port(), "rankd_requests_total{route=\"unknown\",status=\"408\"}"), 1);
}

// The connection layer's own figures: connections open now, and those shed at the cap.
TEST(HttpServer, MetricsCountOpenAndShedConnections) {
  HarnessOptions options;
  options.server.workers = 1;
  options.server.maxConnections = 8;
  Harness harness(Backend::sqlite, nullptr, options);
  std::vector<int> idle;
  for (int i = 0; i < 5; ++i) idle.push_back(connectLoopback(harness.port()));
  // Past the moment a silent newcomer is given before it may be shed.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // The five and the one asking.
  EXPECT_EQ(metric(harness.port(), "rankd_open_connections"), 6);
  EXPECT_EQ(metric(harness.port(), "rankd_connections_shed_total"), 0);
  for (int i = 0; i < 5; ++i) idle.push_back(connectLoopback(harness.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Ten idle and the one asking, at a cap of eight: three shed.
  EXPECT_EQ(metric(harness.port(), "rankd_connections_shed_total"), 3);
  EXPECT_EQ(metric(harness.port(), "rankd_open_connections"), 8);
  for (int fd : idle) close(fd);
}

// A client socket whose receive window is small (set before connecting, so the window scale follows),
// so the kernel holds little of what the server sends and the rest piles up in the server.
int connectWithSmallWindow(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int small = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Clients that pipeline listings and never read their answers: the server holds no more than its
// output cap for all of them together, closing the stalled ones, and still answers a normal client.
TEST(HttpServer, NonReadingClientsStayUnderTheOutputCap) {
  constexpr std::size_t kCap = 256 * 1024;
  HarnessOptions options;
  options.server.maxOutputBytes = kCap;
  Harness harness(Backend::sqlite, nullptr, options);
  // A full listing makes each answer about half a kilobyte.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(harness.submit("d" + std::to_string(i), "twelve_bytes", 0, 100 + i).status, 200);
  std::string pipeline;
  for (int i = 0; i < 2000; ++i) pipeline += "GET /quobs/records/time/json/10/d1 HTTP/1.1\r\nHost: x\r\n\r\n";
  constexpr int kClients = 40;
  std::vector<int> silent;
  for (int i = 0; i < kClients; ++i) {
    int fd = connectWithSmallWindow(harness.port());
    ASSERT_GE(fd, 0);
    // The server stops reading once its output for us waits, and so our send may stall: give up soon.
    timeval quick{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &quick, sizeof quick);
    send(fd, pipeline.data(), pipeline.size(), MSG_NOSIGNAL);
    silent.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto asked = Clock::now();
  EXPECT_EQ(harness.topTen(0, "d1").status, 200);
  EXPECT_LT(secondsSince(asked), 0.5);
  // Each worker may go past the cap by one connection's pending output before it sheds.
  EXPECT_LE(harness.server().outputPeak(), kCap + 2 * 80 * 1024);
  EXPECT_GT(harness.server().outputPeak(), kCap / 2) << "the clients did not fill the server's buffers";
  int closed = 0;
  for (int fd : silent) {
    // A shed connection reads as ended (or reset) once what the kernel held is drained.
    char buffer[65536];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
    }
    if (n == 0 || (n < 0 && errno == ECONNRESET)) ++closed;
    close(fd);
  }
  EXPECT_GT(closed, 0) << "no stalled reader was closed";
  EXPECT_GE(metric(harness.port(), "rankd_slow_readers_closed_total"), closed);
}

// A valid submission spoiled by one framing fault: each is refused and nothing is stored; the same
// submission with headers that are unusual but valid is taken.
TEST(HttpServer, StrictFramingRefusesAndStoresNothing) {
  Harness harness(Backend::sqlite, nullptr, HarnessOptions{});
  const std::string body = R"({"record":9,"user":"eve","mode":0,"deviceID":"eve"})";
  const std::string tail = "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body;
  const std::string line = "POST /quobs/record/json/new/ HTTP/1.1\r\n";
  auto withTrace = [&](const std::string& value) { return line + "Host: x\r\nX-Trace: " + value + "\r\n" + tail; };
  auto withHost = [&](const std::string& host) { return line + "Host: " + host + "\r\n" + tail; };
  struct Case {
    const char* what;
    std::string request;
    int status = 400;
  } cases[] = {
      {"NUL in a header value", withTrace(std::string("a") + '\0' + "b")},
      {"bare LF in a header value", line + "Host: x\r\nX-Trace: a\nX-Other: b\r\n" + tail},
      {"CR in a header value", withTrace("a\rb")},
      {"a control byte in a header value", withTrace("a\x01" "b")},
      {"an escape in a header value", withTrace("a\x1b[2Jb")},
      {"a vertical tab in a header value", withTrace("a\x0b" "b")},
      {"DEL in a header value", withTrace("a\x7f" "b")},
      {"space in a header name", line + "Host: x\r\nX Trace: a\r\n" + tail},
      {"no Host", line + tail},
      {"two Hosts", line + "Host: x\r\nHost: y\r\n" + tail},
      {"a Host with a space", withHost("a b")},
      {"a Host with a path", withHost("x/y")},
      {"a Host with user information", withHost("eve@x")},
      {"a Host whose port is not a number", withHost("x:eighty")},
      {"a Host whose port is out of range", withHost("x:65536")},
      {"a Host with two ports", withHost("x:1:2")},
      {"an IPv6 Host left open", withHost("[::1")},
      {"an IPv6 Host with junk after it", withHost("[::1]x")},
      {"an expectation we do not meet", line + "Host: x\r\nExpect: 200-ok\r\n" + tail, 417},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply = parseReply(rawExchange(harness.port(), c.request));
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(reply.json()["success"], false);
  }
  EXPECT_EQ(entryCount(harness.store(), 0), 0u);
  // The same request with its framing intact is taken, so the refusals above were for the framing.
  const char* valid[] = {"Host: x\r\n", "Host: x\r\nX-Trace: a\tb\r\n", "Host: rank.example.com:8765\r\n",
                         "Host: [::1]:80\r\n", "Host: 127.0.0.1\r\n", "Host: \r\n", "Host: xn--bcher-kva.example\r\n"};
  for (const char* headers : valid) {
    SCOPED_TRACE(headers);
    EXPECT_EQ(parseReply(rawExchange(harness.port(), line + headers + "Connection: close\r\n" + tail)).status, 200);
  }
  EXPECT_EQ(entryCount(harness.store(), 0), 1u);
}

// A client that asks before sending its body gets 100 Continue at once and then its answer; one whose
// body is too large is refused at once, without waiting for a body it must not send.
TEST(HttpServer, ExpectContinueIsAnsweredBeforeTheBody) {
  Harness harness(Backend::sqlite, nullptr, HarnessOptions{});
  const std::string body = R"({"record":9,"user":"eve","mode":0,"deviceID":"eve"})";
  auto head = [](std::size_t length) {
    return "POST /quobs/record/json/new/ HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Type: application/json\r\n"
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  };
  auto readSome = [](int fd) {
    pollfd p{fd, POLLIN, 0};
    std::string text;
    char buffer[4096];
    if (poll(&p, 1, 1000) > 0) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) text.assign(buffer, static_cast<std::size_t>(n));
    }
    return text;
  };
  int fd = connectLoopback(harness.port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(sendAll(fd, head(body.size())));
  EXPECT_EQ(readSome(fd), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(sendAll(fd, body));
  std::string answer = readSome(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_NE(answer.find("{\"success\":true}"), std::string::npos) << answer;
  close(fd);

  fd = connectLoopback(harness.port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(sendAll(fd, head(1 << 20)));
  answer = readSome(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
  close(fd);
}

TEST(HttpServer, HeadAnswersAsGetWithoutABody) {
  Harness harness(Backend::sqlite, nullptr, HarnessOptions{});
  ASSERT_EQ(harness.submit("a", "ana", 0, 5).status, 200);
  for (const char* path : {"/quobs/records/time/json/10/a", "/healthz"}) {
    SCOPED_TRACE(path);
    Reply get = request(harness.port(), "GET", path);
    std::string head =
        rawExchange(harness.port(), std::string("HEAD ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(get.body.size()) + "\r\n"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "a body followed the head: " << head;
  }
}

// A read that comes back short ends the server's pass over a socket; what comes after it, the
// client's close included, must still be noticed. Each client sends its pieces with pauses between,
// then closes its side without asking for "Connection: close": every request is answered, in order,
// and the connection ends at once rather than at the keep-alive timeout.
TEST(HttpServer, AnswersEveryPieceAndNoticesTheCloseThatFollowsAShortRead) {
  HarnessOptions options;
  options.server.workers = 1;
  Harness harness(Backend::sqlite, nullptr, options);
  const std::string body = R"({"record":7,"user":"ana","mode":0,"deviceID":"a"})";
  const std::string submitHead = "POST /quobs/record/json/new/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                 "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  const std::string listing = "GET /quobs/records/time/json/10/a HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    // Substrings the answers must hold, in this order.
    std::vector<std::string> answers;
  } cases[] = {
      {"one request", {health}, {"HTTP/1.1 200"}},
      {"three pipelined in one send", {health + health + health}, {"HTTP/1.1 200", "HTTP/1.1 200", "HTTP/1.1 200"}},
      {"a head, then its body, then a listing",
       {submitHead, body, listing},
       {"{\"success\":true}", "\"position\":0"}},
      {"a request cut mid-line", {health.substr(0, 9), health.substr(9)}, {"HTTP/1.1 200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fd = connectLoopback(harness.port());
    ASSERT_GE(fd, 0);
    timeval limit{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    for (const std::string& piece : c.pieces) {
      ASSERT_TRUE(sendAll(fd, piece));
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    shutdown(fd, SHUT_WR);
    auto started = Clock::now();
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
    double waited = secondsSince(started);
    close(fd);
    EXPECT_EQ(n, 0) << "the server did not close after the client did (waited " << waited << " s)";
    EXPECT_LT(waited, 1.0);
    std::size_t at = 0;
    for (const std::string& expected : c.answers) {
      at = answer.find(expected, at);
      ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << expected << " in:\n" << answer;
      at += expected.size();
    }
    std::size_t statusLines = 0;
    for (std::size_t i = 0; (i = answer.find("HTTP/1.1 ", i)) != std::string::npos; ++i) ++statusLines;
    EXPECT_EQ(statusLines, c.answers.size()) << answer;
  }
}

// A GET of a listing from `source` with `prefix` before it (a PROXY header) and `headers` in it; the
// status, or 0 when the connection closed unanswered.
int listingStatus(std::uint16_t port, const std::string& source, const std::string& headers,
                  const std::string& prefix = "") {
  std::string bytes = prefix + "GET /quobs/records/time/json/10/x HTTP/1.1\r\nHost: x\r\n" + headers +
                      "Connection: close\r\n\r\n";
  return parseReply(rawExchange(port, bytes, source)).status;
}

// Which bucket a request lands in shows in the per-address limit of burst 1: a second request counted
// under one address is 429. Only 127.0.0.2 is a trusted proxy.
TEST(HttpServer, OnlyATrustedPeerNamesTheClient) {
  HarnessOptions options;
  options.addressRate = 0.001;
  options.addressBurst = 1;
  ASSERT_TRUE(options.server.trustedProxies.add("127.0.0.2"));
  Harness forwarded(Backend::sqlite, nullptr, options);
  std::uint16_t port = forwarded.port();
  EXPECT_NE(listingStatus(port, "127.0.0.2", "X-Forwarded-For: 203.0.113.1\r\n"), 429);
  EXPECT_EQ(listingStatus(port, "127.0.0.2", "X-Forwarded-For: 203.0.113.1\r\n"), 429);
  EXPECT_NE(listingStatus(port, "127.0.0.2", "X-Forwarded-For: 203.0.113.2\r\n"), 429);
  // Two lines of the header: not read, so counted under the proxy.
  std::string twoLines = "X-Forwarded-For: 203.0.113.3\r\nX-Forwarded-For: 203.0.113.4\r\n";
  EXPECT_NE(listingStatus(port, "127.0.0.2", twoLines), 429);
  EXPECT_EQ(listingStatus(port, "127.0.0.2", "X-Forwarded-For: 203.0.113.5, bogus\r\n"), 429);
  // An untrusted peer naming a new client each time stays in its own bucket.
  EXPECT_NE(listingStatus(port, "127.0.0.3", "X-Forwarded-For: 203.0.113.6\r\n"), 429);
  EXPECT_EQ(listingStatus(port, "127.0.0.3", "X-Forwarded-For: 203.0.113.7\r\n"), 429);

  options.server.proxyProtocol = true;
  Harness proxied(Backend::sqlite, nullptr, options);
  port = proxied.port();
  auto header = [](const std::string& client) { return "PROXY TCP4 " + client + " 127.0.0.1 40000 443\r\n"; };
  EXPECT_NE(listingStatus(port, "127.0.0.2", "", header("203.0.113.1")), 429);
  EXPECT_EQ(listingStatus(port, "127.0.0.2", "", header("203.0.113.1")), 429);
  // The PROXY header names the client; X-Forwarded-For is not read beside it.
  EXPECT_NE(listingStatus(port, "127.0.0.2", "X-Forwarded-For: 203.0.113.1\r\n", header("203.0.113.2")), 429);
  // A trusted peer that does not open with a header, or opens with a broken one, is not answered.
  EXPECT_EQ(listingStatus(port, "127.0.0.2", ""), 0);
  EXPECT_EQ(listingStatus(port, "127.0.0.2", "", "PROXY TCP4 203.0.113.9 127.0.0.1 1\r\n"), 0);
  // An untrusted peer's header is read as HTTP, and refused.
  EXPECT_EQ(listingStatus(port, "127.0.0.3", "", header("203.0.113.3")), 400);
}

}  // namespace
}  // namespace rankd::test
