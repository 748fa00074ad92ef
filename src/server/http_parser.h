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
};

/// Frames the first request in `input`. Heads above `maxHead` bytes give 431, bodies above `maxBody`
/// 413 (decided from Content-Length alone, before the body arrives); chunked bodies are refused (411).
/// Strict where RFC 9112 lets a server be: a header name must be a token, a value must hold no NUL,
/// CR or LF, and an HTTP/1.1 request must carry exactly one Host header (400 otherwise).
ParseResult parseRequest(std::string_view input, std::size_t maxHead, std::size_t maxBody, ParsedRequest& out);

}  // namespace rankd
