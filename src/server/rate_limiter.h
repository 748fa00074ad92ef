#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rankd {

/// Token buckets keyed by a string (a device id or a client address): each key may spend `burst`
/// requests at once and regains `ratePerSecond` a second. Safe from several threads. Keys whose bucket
/// has refilled are forgotten once a shard grows past its share of `maxKeys`, so memory stays bounded.
class RateLimiter {
 public:
  /// Seconds on some monotonic clock.
  using Clock = std::function<double()>;

  /// A rate of 0 turns the limiter off (every request allowed).
  RateLimiter(double ratePerSecond, double burst, Clock clock, std::size_t maxKeys = 1 << 20);

  /// Spends one token of `key`; false when its bucket is empty.
  bool allow(std::string_view key);
  /// Whether the limiter limits at all.
  bool enabled() const { return rate_ > 0; }

 private:
  struct Bucket {
    double tokens;
    double updated;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket, Hash, std::equal_to<>> buckets;
  };
  static constexpr std::size_t kShards = 32;

  void sweep(Shard& shard, double now);

  double rate_;
  double burst_;
  Clock clock_;
  std::size_t maxKeysPerShard_;
  std::array<Shard, kShards> shards_;
};

}  // namespace rankd
