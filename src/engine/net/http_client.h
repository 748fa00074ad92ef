#pragma once
// HTTP on libcurl's multi interface. Requests run in the background of one curl multi handle;
// pump(), called once per frame, moves them on and runs finished completions on the calling
// thread, one at a time. Nothing blocks the frame unless pump is asked to wait. Work whose cost
// the answer decides (parsing JSON, answering for a served origin) runs on one worker thread of
// the client's, so a large or hostile answer never lands on a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/lifetime.h"
#include "engine/net/json.h"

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

  /// The value of header `name` (case-insensitive), empty when it is absent.
  std::string_view header(std::string_view name) const;

  /// "GET", "POST", "PUT", "DELETE" (other methods are refused).
  std::string method = "GET";
  /// Absolute http:// or https:// address.
  std::string url;
  HttpHeaders headers;
  /// Sent as the request body when not empty.
  std::string body;
  /// Whole-request limit in ms (connect, send and receive); 0 means the client's default.
  long timeoutMs = 0;
  /// Largest answer body taken, in bytes; 0 means kMaxAnswerBytes. A longer answer is a network error,
  /// refused before its body is read when its length is announced.
  std::size_t maxAnswerBytes = 0;
  /// When above 0, the answer is parsed as JSON on the client's worker thread into HttpResponse::json,
  /// and refused unparsed when its arrays and objects nest deeper than this.
  int jsonMaxDepth = 0;
};

/// The outcome of one request.
struct HttpResponse {
  /// True when no HTTP answer came (refused, unreachable, timed out, refused as unsafe).
  bool networkError = false;
  /// HTTP status code; 0 on a network error.
  long status = 0;
  /// Answer body (empty on a network error).
  std::string body;
  /// The body parsed, for a request with jsonMaxDepth; nullopt when it was not JSON or nested too deep.
  std::optional<Json> json;
  /// What went wrong: why no answer came, or why a JSON answer was not parsed; empty otherwise.
  std::string error;
};

/// Answers the requests to a served origin in place of the network (see HttpClient::serve).
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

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

  /// Answers every request whose address is `origin` ("scheme://host[:port]") or lies under it by
  /// `handler`, on the worker thread, instead of the network; completions follow the same rules.
  /// `handler` may be called until stopServing(origin) returns.
  void serve(std::string origin, HttpHandler handler);
  /// Stops serving `origin`: waits for a call of its handler in progress; requests still waiting
  /// for it complete as network errors.
  void stopServing(const std::string& origin);

  /// Most requests kept for `requests`; older ones are dropped so a long session holds a fixed amount.
  static constexpr std::size_t kKeptRequests = 200;
  /// The last kKeptRequests requests sent, oldest first.
  const std::vector<SentRequest>& sent() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
