#include "server/service.h"

#include <chrono>
#include <future>
#include <mutex>

#include "server/header_text.h"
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

// The game sends " application/json" with a leading space; parameters such as a charset are allowed.
bool isJsonType(std::string_view contentType) {
  if (contentType.empty()) return true;
  std::string_view type = trimBlanks(contentType.substr(0, contentType.find(';')));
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

// Shared by a pending request's completion and the HTTP layer's deadline: whichever comes first answers.
struct Service::Handoff {
  std::mutex mutex;
  enum class State { starting, waiting, answered } state = State::starting;
  // An answer the store gave before `start` returned.
  std::optional<Response> early;
  // Filled in before the state turns to waiting, read only after.
  Route route = Route::unknown;
  std::chrono::steady_clock::time_point started;
  std::string method;
  std::string target;
  std::string address;
  bool wantLog = false;
  Completion done;
};

Response Service::handle(const Request& request, std::string* logLine) {
  auto started = std::chrono::steady_clock::now();
  Routed routed = route(request);
  Response response;
  if (auto* deferred = std::get_if<Deferred>(&routed)) {
    std::promise<Response> answered;
    deferred->start([&answered](Response answer) { answered.set_value(std::move(answer)); });
    response = answered.get_future().get();
  } else {
    response = std::move(std::get<Response>(routed));
  }
  finish(request.method, request.target, request.clientAddress, response, secondsSince(started), logLine);
  return response;
}

std::variant<Response, Service::Pending> Service::handleAsync(const Request& request, std::string* logLine,
                                                              Completion done) {
  auto started = std::chrono::steady_clock::now();
  Routed routed = route(request);
  Response response;
  if (auto* deferred = std::get_if<Deferred>(&routed)) {
    auto handoff = std::make_shared<Handoff>();
    deferred->start([this, handoff](Response answer) { deliver(*handoff, std::move(answer)); });
    std::lock_guard lock(handoff->mutex);
    // A store that answers from memory has answered already: no hand-off, no copies.
    if (!handoff->early) {
      handoff->route = deferred->route;
      handoff->started = started;
      handoff->method = request.method;
      handoff->target = request.target;
      handoff->address = request.clientAddress;
      handoff->wantLog = logLine != nullptr;
      handoff->done = std::move(done);
      handoff->state = Handoff::State::waiting;
      return Pending{handoff};
    }
    response = std::move(*handoff->early);
    handoff->state = Handoff::State::answered;
  } else {
    response = std::move(std::get<Response>(routed));
  }
  finish(request.method, request.target, request.clientAddress, response, secondsSince(started), logLine);
  return response;
}

void Service::deliver(Handoff& handoff, Response answer) {
  std::unique_lock lock(handoff.mutex);
  if (handoff.state == Handoff::State::starting) {
    handoff.early = std::move(answer);
    return;
  }
  if (handoff.state == Handoff::State::answered) return;
  handoff.state = Handoff::State::answered;
  lock.unlock();
  std::string line;
  finish(handoff.method, handoff.target, handoff.address, answer, secondsSince(handoff.started),
         handoff.wantLog ? &line : nullptr);
  handoff.done(std::move(answer), std::move(line));
}

std::optional<Response> Service::answerLate(const Pending& pending, std::string* logLine) {
  Handoff& handoff = *pending.handoff;
  {
    std::lock_guard lock(handoff.mutex);
    if (handoff.state != Handoff::State::waiting) return std::nullopt;
    handoff.state = Handoff::State::answered;
  }
  metrics_.countStoreDeadline();
  Response response = failure(503, "store did not answer in time", handoff.route);
  finish(handoff.method, handoff.target, handoff.address, response, secondsSince(handoff.started), logLine);
  return response;
}

Response Service::refuseUnreadable(int status, std::string_view error, std::string_view clientAddress,
                                   double seconds, std::string* logLine) {
  Response response = failure(status, error);
  finish("", "", clientAddress, response, seconds, logLine);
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

Route routeOf(std::string_view target, int* mode) {
  std::string_view path = target.substr(0, target.find('?'));
  if (path == "/healthz") return Route::healthz;
  if (path == "/metrics") return Route::metrics;
  if (path == kRegisterPath) return Route::registerDevice;
  if (path == kSubmitPath || path == kSubmitPath.substr(0, kSubmitPath.size() - 1)) return Route::submitRecord;
  for (int m = 0; m < kModeCount; ++m) {
    if (path.starts_with(kListingPrefixes[m])) {
      if (mode) *mode = m;
      return Route::topTen;
    }
  }
  return Route::unknown;
}

bool isMessage(Route route) {
  return route == Route::registerDevice || route == Route::submitRecord || route == Route::topTen;
}

Service::Routed Service::route(const Request& request) {
  std::string_view path = request.target.substr(0, request.target.find('?'));
  // HEAD is answered as GET; the HTTP layer leaves the body out.
  bool get = request.method == "GET" || request.method == "HEAD";
  bool post = request.method == "POST";
  int mode = -1;
  Route route = routeOf(path, &mode);
  if (route == Route::healthz) {
    if (!get) return failure(405, "method not allowed", Route::healthz);
    bool up = store_.healthy();
    Response r;
    r.status = up ? 200 : 503;
    r.body = up ? successBody() : failureBody("store unavailable");
    r.route = Route::healthz;
    return r;
  }
  if (route == Route::metrics) {
    if (!get) return failure(405, "method not allowed", Route::metrics);
    return metricsPage();
  }
  if (route == Route::unknown) return failure(404, "unknown path");
  if (route == Route::topTen ? !get : !post) return failure(405, "method not allowed", route);
  if (!allowAddress(request.clientAddress)) return failure(429, "too many requests", route);
  if (route == Route::topTen) {
    return topTen(mode, path.substr(kListingPrefixes[mode].size()), request.clientAddress);
  }
  if (request.body.size() > limits_.maxBody) return failure(413, "body too large", route);
  if (!isJsonType(request.contentType)) return failure(415, "content type must be application/json", route);
  if (route == Route::registerDevice) {
    return write(route, parseRegistration(request.body, limits_), request.clientAddress, &Store::registerDevice);
  }
  return write(route, parseSubmission(request.body, limits_), request.clientAddress, &Store::submitRecord);
}

bool Service::allowAddress(std::string_view clientAddress) {
  return !perAddress_.enabled() || perAddress_.allow(addressBucket(clientAddress));
}

bool Service::allowDevice(std::string_view deviceId, std::string_view clientAddress) {
  if (!perDevice_.enabled()) return true;
  std::string key(deviceId);
  // A NUL never appears in an accepted device id, so the pair cannot collide with another id.
  key.push_back('\0');
  key += addressBucket(clientAddress);
  return perDevice_.allow(key);
}

namespace {

Response writeAnswer(bool stored, Route route, std::string device) {
  Response r = stored ? ok(successBody(), route) : failure(503, "store unavailable", route);
  r.device = std::move(device);
  return r;
}

}  // namespace

template <typename Message>
Service::Routed Service::write(Route route, std::variant<Message, Refusal> parsed, std::string_view clientAddress,
                               void (Store::*storeWrite)(Message, Store::Stored)) {
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return failure(400, refusal->error, route);
  Message& message = std::get<Message>(parsed);
  if (!allowDevice(message.deviceId, clientAddress)) return failure(429, "too many requests", route);
  return Deferred{route, [this, route, storeWrite, message = std::move(message)](Answer answer) mutable {
                    std::string device = message.deviceId;
                    (store_.*storeWrite)(std::move(message), [answer = std::move(answer), route, device](bool stored) {
                      answer(writeAnswer(stored, route, device));
                    });
                  }};
}

namespace {

Response listingAnswer(const std::optional<TopTen>& top, std::string device) {
  Response r = top ? ok(topTenBody(*top), Route::topTen) : failure(503, "store unavailable", Route::topTen);
  r.device = std::move(device);
  return r;
}

}  // namespace

Service::Routed Service::topTen(int mode, std::string_view encodedId, std::string_view clientAddress) {
  std::optional<std::string> id = percentDecode(encodedId);
  if (!id) return failure(400, "malformed percent escape in device id", Route::topTen);
  if (auto refusal = checkDeviceId(*id, limits_)) return failure(400, refusal->error, Route::topTen);
  if (!allowDevice(*id, clientAddress)) return failure(429, "too many requests", Route::topTen);
  // An answer from memory is taken in place: no hand-off, no copies.
  if (store_.readsNeverWait()) {
    Response answer;
    store_.topTen(mode, *id, [&answer, &id](std::optional<TopTen> top) { answer = listingAnswer(top, std::move(*id)); });
    return answer;
  }
  return Deferred{Route::topTen, [this, mode, id = std::move(*id)](Answer answer) mutable {
                    std::string device = id;
                    store_.topTen(mode, std::move(id), [answer = std::move(answer), device](std::optional<TopTen> top) {
                      answer(listingAnswer(top, device));
                    });
                  }};
}

Service::Routed Service::metricsPage() {
  auto page = [this](const EntryCounts& counts) {
    std::array<std::int64_t, kModeCount> entries{};
    for (int mode = 0; mode < kModeCount; ++mode) {
      entries[mode] = counts[mode] ? static_cast<std::int64_t>(*counts[mode]) : -1;
    }
    Response r;
    r.body = metrics_.render(entries);
    r.contentType = "text/plain; version=0.0.4";
    r.route = Route::metrics;
    return r;
  };
  return Deferred{Route::metrics, [this, page](Answer answer) {
                    store_.entryCounts([page, answer = std::move(answer)](EntryCounts counts) { answer(page(counts)); });
                  }};
}

}  // namespace rankd
