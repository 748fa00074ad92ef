#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace rankd {

/// The routes counted apart in the metrics.
enum class Route { registerDevice, submitRecord, topTen, healthz, metrics, unknown };
inline constexpr std::size_t kRouteCount = 6;

/// Request counters by route and status and a latency histogram, in the Prometheus text format.
/// Lock-free; safe from every worker thread.
class Metrics {
 public:
  /// Counts one answered request.
  void observe(Route route, int status, double seconds);
  /// The HTTP layer's events.
  void connectionOpened() { openConnections_.fetch_add(1, std::memory_order_relaxed); }
  void connectionClosed() { openConnections_.fetch_sub(1, std::memory_order_relaxed); }
  /// A connection closed to make room for a new one at the connection cap.
  void countShed() { shed_.fetch_add(1, std::memory_order_relaxed); }
  /// A connection closed because its answers waited on its reader past the output cap.
  void countSlowReaderClosed() { slowReadersClosed_.fetch_add(1, std::memory_order_relaxed); }
  /// A request answered 503 because the store did not answer it within the request deadline.
  void countStoreDeadline() { storeDeadline_.fetch_add(1, std::memory_order_relaxed); }
  /// The exposition text; `entries` are the per-mode entry counts (negative when unknown).
  std::string render(const std::array<std::int64_t, 2>& entries) const;

 private:
  // Every status from 100 to 599 has a counter of its own, so no answer is lumped in with others.
  static constexpr int kFirstStatus = 100;
  static constexpr int kStatusCount = 500;
  static constexpr std::array<double, 14> kBounds{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                  0.025,  0.05,    0.1,    0.25,  0.5,   1,     2.5};
  // The last slot counts a status outside 100-599, which this server never sends.
  std::array<std::array<std::atomic<std::uint64_t>, kStatusCount + 1>, kRouteCount> requests_{};
  std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> buckets_{};
  std::atomic<std::uint64_t> latencyNanos_{0};
  std::atomic<std::uint64_t> latencyCount_{0};
  std::atomic<std::int64_t> openConnections_{0};
  std::atomic<std::uint64_t> shed_{0};
  std::atomic<std::uint64_t> slowReadersClosed_{0};
  std::atomic<std::uint64_t> storeDeadline_{0};
};

}  // namespace rankd
