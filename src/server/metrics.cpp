#include "server/metrics.h"

#include <cstdio>

namespace rankd {

namespace {
// Indexed by the numeric value of Route, so the order must follow the enum.
constexpr std::array<const char*, kRouteCount> kRouteNames{"register", "submit", "top10", "healthz", "metrics", "unknown"};
}

void Metrics::observe(Route route, int status, double seconds) {
  // Status 404 lands in slot 304, while 99 or 600 goes to the extra slot at index kStatusCount.
  std::size_t slot = status >= kFirstStatus && status < kFirstStatus + kStatusCount
                         ? static_cast<std::size_t>(status - kFirstStatus)
                         : kStatusCount;
  requests_[static_cast<std::size_t>(route)][slot].fetch_add(1, std::memory_order_relaxed);
  // Starts at the slot past the last bound, which keeps requests slower than 2.5 s. A request of
  // 0.003 s stops at the 0.005 bound.
  std::size_t bucket = kBounds.size();
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    if (seconds <= kBounds[i]) {
      bucket = i;
      break;
    }
  }
  buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
  // The sum is kept in whole nanoseconds so that it can be an integer atomic; render divides it
  // back into seconds.
  latencyNanos_.fetch_add(static_cast<std::uint64_t>(seconds * 1e9), std::memory_order_relaxed);
  latencyCount_.fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::render(const std::array<std::int64_t, 2>& entries) const {
  std::string out;
  char line[256];
  out += "# HELP rankd_requests_total Requests answered, by route and status.\n";
  out += "# TYPE rankd_requests_total counter\n";
  for (std::size_t r = 0; r < kRouteCount; ++r) {
    for (std::size_t s = 0; s <= kStatusCount; ++s) {
      std::uint64_t count = requests_[r][s].load(std::memory_order_relaxed);
      if (count == 0) continue;
      std::string status = s < kStatusCount ? std::to_string(kFirstStatus + static_cast<int>(s)) : "other";
      std::snprintf(line, sizeof line, "rankd_requests_total{route=\"%s\",status=\"%s\"} %llu\n", kRouteNames[r],
                    status.c_str(), static_cast<unsigned long long>(count));
      out += line;
    }
  }
  out += "# HELP rankd_request_duration_seconds Time spent handling a request.\n";
  out += "# TYPE rankd_request_duration_seconds histogram\n";
  std::uint64_t cumulative = 0;
  for (std::size_t b = 0; b <= kBounds.size(); ++b) {
    cumulative += buckets_[b].load(std::memory_order_relaxed);
    if (b < kBounds.size()) {
      std::snprintf(line, sizeof line, "rankd_request_duration_seconds_bucket{le=\"%g\"} %llu\n", kBounds[b],
                    static_cast<unsigned long long>(cumulative));
    } else {
      std::snprintf(line, sizeof line, "rankd_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n",
                    static_cast<unsigned long long>(cumulative));
    }
    out += line;
  }
  std::snprintf(line, sizeof line, "rankd_request_duration_seconds_sum %.9f\nrankd_request_duration_seconds_count %llu\n",
                static_cast<double>(latencyNanos_.load(std::memory_order_relaxed)) / 1e9,
                static_cast<unsigned long long>(latencyCount_.load(std::memory_order_relaxed)));
  out += line;
  struct Figure {
    const char* name;
    const char* type;
    const char* help;
    long long value;
  } figures[] = {
      {"rankd_open_connections", "gauge", "Connections open now.", openConnections_.load(std::memory_order_relaxed)},
      {"rankd_connections_shed_total", "counter", "Connections closed to make room at the connection cap.",
       static_cast<long long>(shed_.load(std::memory_order_relaxed))},
      {"rankd_slow_readers_closed_total", "counter", "Connections closed because their answers waited past the output cap.",
       static_cast<long long>(slowReadersClosed_.load(std::memory_order_relaxed))},
      {"rankd_store_deadline_total", "counter", "Requests answered 503 because the store did not answer within the request deadline.",
       static_cast<long long>(storeDeadline_.load(std::memory_order_relaxed))},
  };
  for (const Figure& f : figures) {
    std::snprintf(line, sizeof line, "# HELP %s %s\n# TYPE %s %s\n%s %lld\n", f.name, f.help, f.name, f.type, f.name,
                  f.value);
    out += line;
  }
  out += "# HELP rankd_entries Ranked entries per mode.\n# TYPE rankd_entries gauge\n";
  for (std::size_t mode = 0; mode < entries.size(); ++mode) {
    if (entries[mode] < 0) continue;
    std::snprintf(line, sizeof line, "rankd_entries{mode=\"%s\"} %lld\n", mode == 0 ? "time" : "move",
                  static_cast<long long>(entries[mode]));
    out += line;
  }
  return out;
}

}  // namespace rankd
