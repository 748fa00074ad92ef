#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/log.h"
#include "server/messages.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/store.h"

namespace rankd {

/// One parsed HTTP request as the handler sees it.
struct Request {
  std::string_view method;
  /// The request target as sent (path and maybe a query).
  std::string_view target;
  std::string_view body;
  /// The Content-Type value, empty when the header was absent.
  std::string_view contentType;
  /// The peer's address, for the per-address rate limit and the log.
  std::string_view clientAddress;
};

/// The handler's answer; the HTTP layer adds the framing.
struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  Route route = Route::unknown;
  /// Header lines the HTTP layer adds, each ending in CRLF (CORS, caching).
  std::string headers;
  /// The device the request was about, for the log line (empty when none).
  std::string device;
};

/// The route a request target (path and maybe a query) names; for a listing, `mode` is set to its mode.
Route routeOf(std::string_view target, int* mode = nullptr);
/// The game's three messages: registration, submission and the listings.
bool isMessage(Route route);

/// The request handler of the ranking service: routes, validates, rate-limits, asks the store and
/// builds every answer. Owns nothing; safe from several threads at once.
class Service {
 public:
  /// Every reference must outlive the service.
  Service(Store& store, RateLimiter& perAddress, RateLimiter& perDevice, Metrics& metrics, Limits limits);

  /// Answers one request; every answer on the game's routes and every error is JSON with `success`.
  /// When `logLine` is given, one structured line describing the request is appended to it.
  Response handle(const Request& request, std::string* logLine = nullptr);

  /// Receives an answer and its log line (empty when none was asked for).
  using Completion = std::function<void(Response, std::string)>;
  struct Handoff;
  /// A request the store is still answering.
  struct Pending {
    std::shared_ptr<Handoff> handoff;
  };
  /// Like `handle`, but a request that must wait for the store (a write's commit, a Redis call) does
  /// not block the caller. Returns the answer when it is ready at once (its log line appended to
  /// `logLine` when given; `done` is not called), or a `Pending` when `done` will run later on the
  /// store's thread with the answer and, when `logLine` was given, its line.
  std::variant<Response, Pending> handleAsync(const Request& request, std::string* logLine, Completion done);
  /// For a pending request whose deadline passed: the 503 to send now, counted and logged, after which
  /// the store's own answer is dropped when it comes; nullopt when that answer is already on its way to
  /// `done`.
  std::optional<Response> answerLate(const Pending& pending, std::string* logLine);

  /// The answer to a request whose framing is broken (status 400, 408, 411, 413, 417, 431 or 505),
  /// `seconds` after its first byte: counted and logged like any other answer.
  Response refuseUnreadable(int status, std::string_view error, std::string_view clientAddress, double seconds,
                            std::string* logLine);

  /// Counts an answer the HTTP layer gave itself (a file, a preflight) and, when `logLine` is given,
  /// appends its log line, as for the service's own answers.
  void finish(std::string_view method, std::string_view target, std::string_view address, const Response& response,
              double seconds, std::string* logLine);
  /// Whether a request from `clientAddress` is within its network's rate limit (and counts it).
  bool allowAddress(std::string_view clientAddress);

  /// The counters the HTTP layer adds to.
  Metrics& metrics() { return metrics_; }
  /// The limits the HTTP layer enforces before a request reaches `handle`.
  const Limits& limits() const { return limits_; }

 private:
  // Takes the store's answer, on whatever thread the store gives it.
  using Answer = std::function<void(Response)>;
  // A request the store answers later: `start` asks the store and hands its answer to `answer`.
  struct Deferred {
    Route route = Route::unknown;
    std::function<void(Answer answer)> start;
  };
  // What a request comes to: its answer now, or the store's work that answers it.
  using Routed = std::variant<Response, Deferred>;
  Routed route(const Request& request);
  // A registration or a submission: refused as parsed or rate-limited, else written by `write`.
  template <typename Message>
  Routed write(Route route, std::variant<Message, Refusal> parsed, std::string_view clientAddress,
               void (Store::*storeWrite)(Message, Store::Stored));
  Routed topTen(int mode, std::string_view encodedId, std::string_view clientAddress);
  Routed metricsPage();
  // Hands the store's answer on, unless the request was answered late already.
  void deliver(Handoff& handoff, Response answer);
  // The per-device limit counts a device's requests from one network (see `addressBucket`), so
  // requests naming a device from elsewhere cannot spend that device's own allowance.
  bool allowDevice(std::string_view deviceId, std::string_view clientAddress);

  Store& store_;
  RateLimiter& perAddress_;
  RateLimiter& perDevice_;
  Metrics& metrics_;
  Limits limits_;
};

}  // namespace rankd
