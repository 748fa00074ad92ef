#pragma once

#include <cstddef>
#include <string_view>

namespace rankd {

/// One HTTP/1.x request framed out of a connection's input; the views point into that input.
struct ParsedRequest {
  std::string_view method;
  std::string_view target;
  std::string_view contentType;
  std::string_view body;
  /// The X-Forwarded-For value, empty when absent; `forwardedForRepeated` when it came more than once
  /// (the order of hops across lines is then anyone's guess, so it is not read at all).
  std::string_view forwardedFor;
  bool forwardedForRepeated = false;
  /// Origin, Accept-Encoding and If-None-Match as sent, empty when absent (the last one counts when
  /// repeated; a browser sends each once).
  std::string_view origin;
  std::string_view acceptEncoding;
  std::string_view ifNoneMatch;
  /// A preflight's Access-Control-Request-Method, empty when absent.
  std::string_view corsRequestMethod;
  /// Whether the connection stays open after the answer (HTTP/1.1 default, or keep-alive on 1.0).
  bool keepAlive = true;
  /// Bytes of input this request used, head and body.
  std::size_t consumed = 0;
};

/// What framing found: a whole request, not enough bytes yet, or an error answered with `status`.
enum class ParseStatus { complete, incomplete, error };

/// The outcome of `parseRequest`.
struct ParseResult {
  ParseStatus status = ParseStatus::incomplete;
  /// For an error, the HTTP status to answer before closing.
  int errorStatus = 400;
  const char* error = "";
  /// Incomplete with a whole, valid head that asks for 100 Continue before its body is sent.
  bool continueWanted = false;
};

/// Frames the first request in `input`. Heads above `maxHead` bytes give 431, bodies above `maxBody`
/// 413 (decided from Content-Length alone, before the body arrives); chunked bodies are refused (411).
/// Strict where RFC 9112 lets a server be: a header name must be a token, a value must hold no control
/// character but tab, and an HTTP/1.1 request must carry exactly one Host header, a host[:port] (400
/// otherwise). `Expect: 100-continue` is met (see `continueWanted`; ignored from HTTP/1.0), any other
/// expectation refused (417).
ParseResult parseRequest(std::string_view input, std::size_t maxHead, std::size_t maxBody, ParsedRequest& out);

}  // namespace rankd
