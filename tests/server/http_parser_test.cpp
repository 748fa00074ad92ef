/*
 * Feeds raw HTTP text to the request parser and checks whether it reports a complete request, asks
 * for more bytes, or refuses with a particular status. A table covers framing: where the head and
 * body end, the size limits, malformed headers and whether the connection stays open. A separate
 * test checks the fields taken from one realistic request. The parser is called once per input
 * with everything received so far, so an incomplete case stands for a connection still being read.
 */
#include "server/http_parser.h"

#include <gtest/gtest.h>

namespace rankd {
namespace {

// errorStatus is compared only for refused input, body and keepAlive only for complete requests;
// elsewhere their defaults mean nothing.
struct FramingCase {
  const char* what;
  std::string input;
  ParseStatus status;
  int errorStatus = 0;
  std::string body = "";
  bool keepAlive = true;
};

// Limits are 256 bytes of head and 100 of body. A 300-byte header value is refused with 431 even
// though its head never ends, and a declared length of 101 gives 413 before any body arrives, so
// neither waits for more data. The chunked case has no Host and still expects 411, so that refusal
// comes ahead of the 400 for a missing Host.
const std::vector<FramingCase> kCases = {
    {"GET without body", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", ParseStatus::complete},
    {"POST with body", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", ParseStatus::complete, 0, "abc"},
    {"body still arriving", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabc", ParseStatus::incomplete},
    {"head still arriving", "GET /a HTTP/1.1\r\nHo", ParseStatus::incomplete},
    {"a second request is left alone", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\n\r\nxGET /b HTTP/1.1\r\n\r\n",
     ParseStatus::complete, 0, "x"},
    {"HTTP/1.0 closes by default", "GET /a HTTP/1.0\r\n\r\n", ParseStatus::complete, 0, "", false},
    {"HTTP/1.0 keep-alive", "GET /a HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", ParseStatus::complete, 0, "", true},
    {"Connection: close", "GET /a HTTP/1.1\r\nHost: x\r\nconnection: close\r\n\r\n", ParseStatus::complete, 0, "", false},
    {"head over the limit", "GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", ParseStatus::error, 431},
    {"endless head", "GET /a HTTP/1.1\r\nX: " + std::string(300, 'a'), ParseStatus::error, 431},
    {"declared body over the limit, before it arrives", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 101\r\n\r\n",
     ParseStatus::error, 413},
    {"chunked body", "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", ParseStatus::error, 411},
    {"conflicting lengths", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", ParseStatus::error, 400},
    {"length not a number", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1x\r\n\r\nab", ParseStatus::error, 400},
    {"negative length", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", ParseStatus::error, 400},
    {"no version", "GET /a\r\n\r\n", ParseStatus::error, 400},
    {"unknown version", "GET /a HTTP/2.0\r\n\r\n", ParseStatus::error, 505},
    {"target not a path", "GET a HTTP/1.1\r\n\r\n", ParseStatus::error, 400},
    {"header without colon", "GET /a HTTP/1.1\r\nbroken\r\n\r\n", ParseStatus::error, 400},
    {"space before colon", "GET /a HTTP/1.1\r\nContent-Length : 0\r\n\r\n", ParseStatus::error, 400},
    {"space inside a header name", "GET /a HTTP/1.1\r\nHost: x\r\nX Forwarded: 1\r\n\r\n", ParseStatus::error, 400},
    {"NUL inside a header value", std::string("GET /a HTTP/1.1\r\nHost: x\r\nX-A: b") + '\0' + "c\r\n\r\n", ParseStatus::error, 400},
    {"bare LF inside a header value", "GET /a HTTP/1.1\r\nHost: x\r\nX-A: b\nHost: y\r\n\r\n", ParseStatus::error, 400},
    {"bare CR inside a header value", "GET /a HTTP/1.1\r\nHost: x\r\nX-A: b\rc\r\n\r\n", ParseStatus::error, 400},
    {"HTTP/1.1 without Host", "GET /a HTTP/1.1\r\nAccept: */*\r\n\r\n", ParseStatus::error, 400},
    {"two Host headers", "GET /a HTTP/1.1\r\nHost: x\r\nhost: y\r\n\r\n", ParseStatus::error, 400},
    {"HTTP/1.0 may leave Host out", "GET /a HTTP/1.0\r\nAccept: */*\r\n\r\n", ParseStatus::complete, 0, "", false},
};

TEST(HttpParser, Framing) {
  for (const FramingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ParsedRequest request;
    ParseResult result = parseRequest(c.input, 256, 100, request);
    // Fatal, since the fields checked below have no meaning under another status. It ends the
    // whole test, so later cases are not run.
    ASSERT_EQ(result.status, c.status);
    if (c.status == ParseStatus::error) {
      EXPECT_EQ(result.errorStatus, c.errorStatus);
    }
    if (c.status == ParseStatus::complete) {
      EXPECT_EQ(request.body, c.body);
      EXPECT_EQ(request.keepAlive, c.keepAlive);
      // consumed must stop exactly at the end of the request. Only the case with two requests
      // leaves anything, namely the whole second one; taking a byte too few or too many would
      // leave a different remainder.
      std::string rest = c.input.substr(request.consumed);
      EXPECT_TRUE(rest.empty() || rest == "GET /b HTTP/1.1\r\n\r\n") << rest;
    }
  }
}

// The two spaces before the content type are dropped, while the target keeps its trailing slash
// and query untouched.
TEST(HttpParser, KeepsTheGamesContentTypeAndTheTarget) {
  std::string input = "POST /quobs/record/json/new/?x=1 HTTP/1.1\r\nHost: x\r\nContent-Type:  application/json\r\nContent-Length: 2\r\n\r\n{}";
  ParsedRequest request;
  ASSERT_EQ(parseRequest(input, 1024, 100, request).status, ParseStatus::complete);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/quobs/record/json/new/?x=1");
  EXPECT_EQ(request.contentType, "application/json");
  // The declared body is the 2 bytes that end the input, so head and body together use all of it.
  EXPECT_EQ(request.consumed, input.size());
}

}  // namespace
}  // namespace rankd
