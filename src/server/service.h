#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
  /// The device the request was about, for the log line (empty when none).
  std::string device;
};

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
  /// Like `handle`, but a write that must wait for a commit does not block the caller. Returns
  /// the answer when it is ready at once (its log line appended to `logLine` when given; `done` is
  /// not called), or nullopt when `done` will run later on the store's thread with the answer and,
  /// when `logLine` was given, its line.
  std::optional<Response> handleAsync(const Request& request, std::string* logLine, Completion done);

  /// The answer to a request whose framing is broken (status 400, 408, 411, 413, 431 or 505): counted and
  /// logged like any other answer.
  Response refuseUnreadable(int status, std::string_view error, std::string_view clientAddress,
                            std::string* logLine);

  /// The limits the HTTP layer enforces before a request reaches `handle`.
  const Limits& limits() const { return limits_; }

 private:
  // A valid write held back from the store, to be sent without waiting for its commit.
  struct DeferredWrite {
    std::optional<Submission> submission;
    std::optional<Registration> registration;
  };
  // With `deferred` given, a valid write is not sent to the store: it is put there and the answer's
  // status is 0.
  Response route(const Request& request, DeferredWrite* deferred = nullptr);
  Response registerDevice(const Request& request, DeferredWrite* deferred);
  Response submitRecord(const Request& request, DeferredWrite* deferred);
  // The per-device limit counts a device's requests from one network (see `addressBucket`), so
  // requests naming a device from elsewhere cannot spend that device's own allowance.
  bool allowDevice(std::string_view deviceId, std::string_view clientAddress);
  void finish(std::string_view method, std::string_view target, std::string_view address, const Response& response,
              double seconds, std::string* logLine);
  Response topTen(int mode, std::string_view encodedId, std::string_view clientAddress);
  Response metricsPage();

  Store& store_;
  RateLimiter& perAddress_;
  RateLimiter& perDevice_;
  Metrics& metrics_;
  Limits limits_;
};

}  // namespace rankd
