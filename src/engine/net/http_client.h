#pragma once
// HTTP on libcurl's multi interface. Requests run in the background of one curl multi handle;
// pump(), called once per frame, moves them on and runs finished completions on the calling
// thread, one at a time. Nothing blocks the frame unless pump is asked to wait.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/lifetime.h"

namespace engine {

/// Header lines in the order they are sent; values are sent exactly as given.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// One request to send.
struct HttpRequest {
  HttpRequest() = default;
  /// A request with its parts in order; the timeout defaults to the client's.
  HttpRequest(std::string method, std::string url, HttpHeaders headers = {}, std::string body = {},
              long timeoutMs = 0)
      : method(std::move(method)), url(std::move(url)), headers(std::move(headers)),
        body(std::move(body)), timeoutMs(timeoutMs) {}

  /// "GET", "POST", "PUT", "DELETE" (other methods are refused).
  std::string method = "GET";
  /// Absolute http:// or https:// address.
  std::string url;
  HttpHeaders headers;
  /// Sent as the request body when not empty.
  std::string body;
  /// Whole-request limit in ms (connect, send and receive); 0 means the client's default.
  long timeoutMs = 0;
};

/// The outcome of one request.
struct HttpResponse {
  /// True when no HTTP answer came (refused, unreachable, timed out, refused as unsafe).
  bool networkError = false;
  /// HTTP status code; 0 on a network error.
  long status = 0;
  /// Answer body (empty on a network error).
  std::string body;
  /// What went wrong, empty when an answer came (whatever its status).
  std::string error;
};

/// One request as it was sent, for the `requests` automation command.
struct SentRequest {
  double timeMs = 0;
  std::string method;
  std::string url;
  HttpHeaders headers;
  std::string body;
};

/// Identifies a request in flight; 0 is never used.
using RequestId = std::uint64_t;

/// The client; one per app. Completions never run after cancel(), after the client is gone or once
/// the owner that asked is gone.
class HttpClient {
 public:
  /// Default whole-request limit when a request gives none.
  static constexpr long kDefaultTimeoutMs = 20000;
  /// Answers longer than this are cut off and reported as a network error.
  static constexpr std::size_t kMaxAnswerBytes = 8u << 20;

  /// `clock` gives the game time stamped on the sent log (0 when empty); `log` gets problems.
  explicit HttpClient(std::function<double()> clock = {},
                      std::function<void(std::string_view)> log = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Sends a request for owner; `done` runs later from pump(), and only while owner lives (an
  /// answer for a destroyed owner is dropped). A request refused at once (bad method or address,
  /// header with a line break) still completes from pump() as a network error.
  RequestId request(const Owner& owner, HttpRequest request, std::function<void(const HttpResponse&)> done);
  /// Drops a request in flight: its completion will not run. False when it is unknown or done.
  bool cancel(RequestId id);
  /// Moves transfers on and runs the completions of those finished; waits up to waitMs for
  /// network activity first when something is in flight (0 = never wait).
  void pump(int waitMs = 0);
  /// Pumps until nothing is in flight or timeoutMs of real time have passed; true when all
  /// finished. For headless runs that want every answer in before the virtual clock moves on.
  bool drain(int timeoutMs);
  /// Requests not yet completed (or cancelled).
  std::size_t inFlight() const;

  /// Most requests kept for `requests`; older ones are dropped so a long session holds a fixed amount.
  static constexpr std::size_t kKeptRequests = 200;
  /// The last kKeptRequests requests sent, oldest first.
  const std::vector<SentRequest>& sent() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
