#include "server/http_parser.h"

#include <cctype>
#include <charconv>

#include "server/header_text.h"

namespace rankd {

namespace {

bool containsToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view item = trimBlanks(list.substr(0, comma));
    if (iequals(item, token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

ParseResult fail(int status, const char* error) { return {ParseStatus::error, status, error}; }

// RFC 9110 token characters, the only ones a header name may hold.
bool isTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// A uri-host (RFC 3986: an IP literal in brackets, or a name of unreserved, escaped and sub-delimiter
// characters, which covers IPv4) and an optional port of at most 65535.
bool isHostAndPort(std::string_view value) {
  std::string_view host = value;
  std::string_view port;
  if (value.starts_with('[')) {
    std::size_t close = value.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : value.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    port = value.substr(close + 1);
    if (!port.empty() && port.front() != ':') return false;
  } else {
    std::size_t colon = value.find(':');
    if (colon != std::string_view::npos) {
      host = value.substr(0, colon);
      port = value.substr(colon);
    }
    if (host.empty() && !port.empty()) return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
      auto c = static_cast<unsigned char>(host[i]);
      if (c == '%') {
        if (i + 2 >= host.size() || !std::isxdigit(static_cast<unsigned char>(host[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(host[i + 2]))) {
          return false;
        }
        i += 2;
      } else if (!std::isalnum(c) && std::string_view("-._~!$&'()*+,;=").find(static_cast<char>(c)) == std::string_view::npos) {
        return false;
      }
    }
  }
  if (port.empty()) return true;
  port.remove_prefix(1);
  unsigned number = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  return port.empty() || (ec == std::errc() && end == port.data() + port.size() && port.size() <= 5 && number <= 65535);
}

// Every control character but tab: a NUL, CR or bare LF is read differently by each hop of a proxy
// chain (RFC 9110 5.5), and the rest have no business in a header and end up in logs and terminals.
bool holdsControl(std::string_view value) {
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return true;
  }
  return false;
}

}  // namespace

ParseResult parseRequest(std::string_view input, std::size_t maxHead, std::size_t maxBody, ParsedRequest& out) {
  std::size_t headEnd = input.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) {
    if (input.size() > maxHead) return fail(431, "request head too large");
    return {};
  }
  if (headEnd + 4 > maxHead) return fail(431, "request head too large");
  std::string_view head = input.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  std::string_view headers = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);

  std::size_t firstSpace = requestLine.find(' ');
  std::size_t lastSpace = requestLine.rfind(' ');
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace) return fail(400, "malformed request line");
  out = ParsedRequest{};
  out.method = requestLine.substr(0, firstSpace);
  out.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  std::string_view version = requestLine.substr(lastSpace + 1);
  if (out.method.empty() || out.target.empty() || out.target.front() != '/') return fail(400, "malformed request line");
  for (char c : out.target) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return fail(400, "malformed request target");
  }
  bool http10 = version == "HTTP/1.0";
  if (!http10 && version != "HTTP/1.1") return fail(505, "HTTP version not supported");
  out.keepAlive = !http10;

  bool haveLength = false;
  bool haveHost = false;
  bool haveForwarded = false;
  bool expectContinue = false;
  std::size_t length = 0;
  while (!headers.empty()) {
    std::size_t end = headers.find("\r\n");
    std::string_view line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail(400, "malformed header");
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    // Only surrounding whitespace is optional; the value itself is kept as sent (the game's
    // Content-Type begins with a space, which is trimmed like any other).
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (name.back() == ' ' || name.back() == '\t') return fail(400, "space before header colon");
    for (char c : name) {
      if (!isTokenChar(static_cast<unsigned char>(c))) return fail(400, "malformed header name");
    }
    if (holdsControl(value)) return fail(400, "control character in a header value");
    if (iequals(name, "host")) {
      // Two Hosts could name two different sites to two different readers (RFC 9112 3.2).
      if (haveHost) return fail(400, "repeated Host header");
      if (!isHostAndPort(value)) return fail(400, "malformed Host header");
      haveHost = true;
    } else if (iequals(name, "expect")) {
      if (!iequals(value, "100-continue")) return fail(417, "unsupported expectation");
      // An HTTP/1.0 client never waits for 100 Continue (RFC 9110 10.1.1).
      expectContinue = !http10;
    } else if (iequals(name, "content-length")) {
      std::size_t parsed = 0;
      auto [end2, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
      if (ec != std::errc() || end2 != value.data() + value.size() || value.empty()) {
        return fail(400, "malformed Content-Length");
      }
      // Two different lengths are a smuggling attempt or a broken proxy; refuse either way.
      if (haveLength && parsed != length) return fail(400, "conflicting Content-Length");
      haveLength = true;
      length = parsed;
    } else if (iequals(name, "transfer-encoding")) {
      return fail(411, "chunked bodies are not accepted; send Content-Length");
    } else if (iequals(name, "connection")) {
      if (containsToken(value, "close")) out.keepAlive = false;
      if (containsToken(value, "keep-alive")) out.keepAlive = true;
    } else if (iequals(name, "content-type")) {
      out.contentType = value;
    } else if (iequals(name, "x-forwarded-for")) {
      out.forwardedForRepeated = haveForwarded;
      haveForwarded = true;
      out.forwardedFor = value;
    } else if (iequals(name, "origin")) {
      out.origin = value;
    } else if (iequals(name, "accept-encoding")) {
      out.acceptEncoding = value;
    } else if (iequals(name, "if-none-match")) {
      out.ifNoneMatch = value;
    } else if (iequals(name, "access-control-request-method")) {
      out.corsRequestMethod = value;
    }
  }
  if (!http10 && !haveHost) return fail(400, "missing Host header");
  if (length > maxBody) return fail(413, "body too large");
  std::size_t bodyStart = headEnd + 4;
  if (input.size() - bodyStart < length) {
    ParseResult waiting;
    waiting.continueWanted = expectContinue;
    return waiting;
  }
  out.body = input.substr(bodyStart, length);
  out.consumed = bodyStart + length;
  return {ParseStatus::complete, 0, ""};
}

}  // namespace rankd
