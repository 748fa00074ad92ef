/*
 * Turns a parsed HTTP request into an answer, then counts it and, when asked, logs it. `handle`
 * and `handleAsync` both go through `route`, which checks path, method, address allowance, body
 * size and content type in that order before a handler parses the input, checks the device
 * allowance and turns to the store. For a write, `handleAsync` passes a `DeferredWrite`: the
 * handler parks the valid message there and returns status 0, a marker that must not reach
 * `finish` or a client. The real answer is then built in the store's callback.
 */
#include "server/service.h"

#include <chrono>

#include "server/json_writer.h"

namespace rankd {

namespace {

constexpr std::string_view kRegisterPath = "/quobs/device/register";
// Must keep its final slash: `route` also accepts this path with the last character cut off.
constexpr std::string_view kSubmitPath = "/quobs/record/json/new/";
// The position in this array is the mode number passed to the store, so reordering the entries
// swaps the two rankings. What follows the prefix in a path is the percent-encoded device id.
constexpr std::array<std::string_view, kModeCount> kListingPrefixes{"/quobs/records/time/json/10/",
                                                                   "/quobs/records/move/json/10/"};

Response failure(int status, std::string_view error, Route route = Route::unknown) {
  Response r;
  r.status = status;
  r.body = failureBody(error);
  r.route = route;
  return r;
}

// The status stays at the 200 that `Response` starts with.
Response ok(std::string body, Route route) {
  Response r;
  r.body = std::move(body);
  r.route = route;
  return r;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: `std::tolower` is undefined for a negative `char`, which a byte above 127
    // can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The game sends " application/json" with a leading space; parameters such as a charset are allowed.
bool isJsonType(std::string_view contentType) {
  // A request without the header is accepted; `route` answers 415 just for a type that is present
  // and different.
  if (contentType.empty()) return true;
  // Without a ';', `find` gives npos and `substr` keeps the whole value. " application/json;
  // charset=utf-8" becomes "application/json".
  std::string_view type = trim(contentType.substr(0, contentType.find(';')));
  return iequals(type, "application/json");
}

}  // namespace

Service::Service(Store& store, RateLimiter& perAddress, RateLimiter& perDevice, Metrics& metrics, Limits limits)
    : store_(store), perAddress_(perAddress), perDevice_(perDevice), metrics_(metrics), limits_(limits) {}

namespace {
// The steady clock keeps durations right when the wall clock is adjusted.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

Response Service::handle(const Request& request, std::string* logLine) {
  auto started = std::chrono::steady_clock::now();
  Response response = route(request);
  finish(request.method, request.target, request.clientAddress, response, secondsSince(started), logLine);
  return response;
}

std::optional<Response> Service::handleAsync(const Request& request, std::string* logLine, Completion done) {
  auto started = std::chrono::steady_clock::now();
  DeferredWrite deferred;
  Response response = route(request, &deferred);
  // Any status but 0 is a finished answer: a refusal, a listing, the health check or the metrics
  // page.
  if (response.status != 0) {
    finish(request.method, request.target, request.clientAddress, response, secondsSince(started), logLine);
    return response;
  }
  // The callback may run after the caller's string is gone, so it keeps just the wish for a line
  // and builds its own.
  bool wantLog = logLine != nullptr;
  Route route = deferred.submission ? Route::submitRecord : Route::registerDevice;
  // Copied out here because the message itself is moved into the store below.
  std::string device = deferred.submission ? deferred.submission->deviceId : deferred.registration->deviceId;
  // The request holds views into memory the caller may reuse once this returns, so method, target
  // and address are copied into strings. `started` goes along so that the measured time includes
  // the wait for the commit. `this` is a plain pointer: the service must outlive its pending
  // writes.
  auto answer = [this, started, wantLog, route, done = std::move(done), device = std::move(device),
                 method = std::string(request.method), target = std::string(request.target),
                 address = std::string(request.clientAddress)](bool ok) {
    Response answer = ok ? Response{} : failure(503, "store unavailable", route);
    if (ok) answer.body = successBody();
    answer.route = route;
    answer.device = device;
    std::string line;
    // Has to come before `done`, which takes the answer by move.
    finish(method, target, address, answer, secondsSince(started), wantLog ? &line : nullptr);
    done(std::move(answer), std::move(line));
  };
  if (deferred.submission) {
    store_.submitRecordAsync(std::move(*deferred.submission), std::move(answer));
  } else {
    store_.registerDeviceAsync(std::move(*deferred.registration), std::move(answer));
  }
  return std::nullopt;
}

Response Service::refuseUnreadable(int status, std::string_view error, std::string_view clientAddress,
                                   std::string* logLine) {
  // The route stays unknown and the duration is 0, since no handler ran.
  Response response = failure(status, error);
  finish("", "", clientAddress, response, 0, logLine);
  return response;
}

void Service::finish(std::string_view method, std::string_view target, std::string_view address,
                     const Response& response, double seconds, std::string* logLine) {
  // Counted before the check for a log line, so requests that are not logged still show in the
  // metrics.
  metrics_.observe(response.route, response.status, seconds);
  if (!logLine) return;
  std::string& out = *logLine;
  out += "{\"ts\":\"";
  out += utcTimestamp();
  out += "\",\"addr\":";
  writeJsonString(out, address);
  // A request whose framing was unreadable has no method or path to show.
  if (!method.empty()) {
    out += ",\"method\":";
    // Method and path come from the client; cutting them to 16 and 256 bytes bounds what one
    // request adds to the log.
    writeJsonString(out, method.substr(0, 16));
    out += ",\"path\":";
    writeJsonString(out, target.substr(0, 256));
  }
  out += ",\"status\":" + std::to_string(response.status);
  // Whole microseconds, cut rather than rounded: 0.0012345 s is logged as 1234.
  out += ",\"us\":" + std::to_string(static_cast<long long>(seconds * 1e6));
  if (!response.device.empty()) {
    out += ",\"device\":";
    writeJsonString(out, response.device);
  }
  out += "}\n";
}

Response Service::route(const Request& request, DeferredWrite* deferred) {
  std::string_view path = request.target.substr(0, request.target.find('?'));
  // HEAD is answered as GET; the HTTP layer leaves the body out.
  bool get = request.method == "GET" || request.method == "HEAD";
  bool post = request.method == "POST";
  if (path == "/healthz") {
    if (!get) return failure(405, "method not allowed", Route::healthz);
    bool up = store_.healthy();
    Response r;
    r.status = up ? 200 : 503;
    r.body = up ? successBody() : failureBody("store unavailable");
    r.route = Route::healthz;
    return r;
  }
  if (path == "/metrics") {
    if (!get) return failure(405, "method not allowed", Route::metrics);
    return metricsPage();
  }
  Route route = Route::unknown;
  // Stays -1 unless a listing prefix matches; it is used as an index just for `Route::topTen`,
  // where it has been set.
  int mode = -1;
  if (path == kRegisterPath) {
    route = Route::registerDevice;
  } else if (path == kSubmitPath || path == kSubmitPath.substr(0, kSubmitPath.size() - 1)) {
    route = Route::submitRecord;
  } else {
    for (int m = 0; m < kModeCount; ++m) {
      if (path.starts_with(kListingPrefixes[m])) {
        route = Route::topTen;
        mode = m;
      }
    }
  }
  // Unknown paths and wrong methods are answered ahead of the limiter, so they take nothing from
  // the address's allowance.
  if (route == Route::unknown) return failure(404, "unknown path");
  // Listings need GET or HEAD, the two writes need POST.
  if (route == Route::topTen ? !get : !post) return failure(405, "method not allowed", route);
  if (perAddress_.enabled() && !perAddress_.allow(addressBucket(request.clientAddress))) {
    return failure(429, "too many requests", route);
  }
  if (route == Route::topTen) {
    return topTen(mode, path.substr(kListingPrefixes[mode].size()), request.clientAddress);
  }
  // Checked before parsing; a body of exactly `maxBody` bytes still passes.
  if (request.body.size() > limits_.maxBody) return failure(413, "body too large", route);
  if (!isJsonType(request.contentType)) return failure(415, "content type must be application/json", route);
  return route == Route::registerDevice ? registerDevice(request, deferred) : submitRecord(request, deferred);
}

bool Service::allowDevice(std::string_view deviceId, std::string_view clientAddress) {
  if (!perDevice_.enabled()) return true;
  std::string key(deviceId);
  // A NUL never appears in an accepted device id, so the pair cannot collide with another id.
  key.push_back('\0');
  key += addressBucket(clientAddress);
  return perDevice_.allow(key);
}

Response Service::registerDevice(const Request& request, DeferredWrite* deferred) {
  auto parsed = parseRegistration(request.body, limits_);
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return failure(400, refusal->error, Route::registerDevice);
  Registration& registration = std::get<Registration>(parsed);
  if (!allowDevice(registration.deviceId, request.clientAddress)) {
    return failure(429, "too many requests", Route::registerDevice);
  }
  if (deferred) {
    // `registration` is emptied by the move, which is fine because this branch returns without
    // reading it again.
    deferred->registration = std::move(registration);
    Response pending;
    pending.status = 0;
    return pending;
  }
  Response r = store_.registerDevice(registration) ? ok(successBody(), Route::registerDevice)
                                                   : failure(503, "store unavailable", Route::registerDevice);
  // Set for a stored write and for a 503 alike, so a log line names the device whose write failed.
  r.device = registration.deviceId;
  return r;
}

Response Service::submitRecord(const Request& request, DeferredWrite* deferred) {
  auto parsed = parseSubmission(request.body, limits_);
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return failure(400, refusal->error, Route::submitRecord);
  const Submission& submission = std::get<Submission>(parsed);
  if (!allowDevice(submission.deviceId, request.clientAddress)) {
    return failure(429, "too many requests", Route::submitRecord);
  }
  if (deferred) {
    // A copy, as `submission` is const; `handleAsync` later moves this copy into the store.
    deferred->submission = submission;
    Response pending;
    pending.status = 0;
    return pending;
  }
  Response r = store_.submitRecord(submission) ? ok(successBody(), Route::submitRecord)
                                               : failure(503, "store unavailable", Route::submitRecord);
  r.device = submission.deviceId;
  return r;
}

Response Service::topTen(int mode, std::string_view encodedId, std::string_view clientAddress) {
  // Decoding comes first so that the checks and the store see the real id: "%41" is judged as the
  // single character "A".
  std::optional<std::string> id = percentDecode(encodedId);
  if (!id) return failure(400, "malformed percent escape in device id", Route::topTen);
  if (auto refusal = checkDeviceId(*id, limits_)) return failure(400, refusal->error, Route::topTen);
  if (!allowDevice(*id, clientAddress)) return failure(429, "too many requests", Route::topTen);
  // No value means the store could not answer, which becomes a 503 rather than an empty listing.
  std::optional<TopTen> answer = store_.topTen(mode, *id);
  Response r = answer ? ok(topTenBody(*answer), Route::topTen) : failure(503, "store unavailable", Route::topTen);
  r.device = std::move(*id);
  return r;
}

Response Service::metricsPage() {
  // One slot per mode: the size must grow together with `kModeCount`, or the loop writes past the
  // end.
  std::array<std::int64_t, 2> entries{};
  for (int mode = 0; mode < kModeCount; ++mode) {
    std::optional<std::uint64_t> count = store_.entryCount(mode);
    // -1 marks a count the store could not give, distinct from 0 for an empty ranking; the page
    // itself is still served with 200.
    entries[mode] = count ? static_cast<std::int64_t>(*count) : -1;
  }
  Response r;
  r.body = metrics_.render(entries);
  // The content type of the Prometheus text format, replacing the JSON default.
  r.contentType = "text/plain; version=0.0.4";
  r.route = Route::metrics;
  return r;
}

}  // namespace rankd
