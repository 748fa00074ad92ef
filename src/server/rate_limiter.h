#pragma once

#include <array>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rankd {

/// The key a client address is limited under: an IPv4 address as it is, an IPv6 address by its /64
/// network (one subscriber's usual allocation, so rotating through it buys nothing), an IPv4-mapped
/// IPv6 address as its IPv4 address. Text that is not an address is returned unchanged.
std::string addressBucket(std::string_view address);

/// Token buckets keyed by a string: each key may spend `burst` requests at once and regains
/// `ratePerSecond` a second. Safe from several threads. The table holds at most `maxKeys` keys and
/// about `maxBytes` of memory (keys, their buckets and the table's nodes, as the allocator rounds
/// them); a new key beyond either evicts the least recently used ones, so memory stays bounded under
/// any flood, long keys included.
class RateLimiter {
 public:
  /// Seconds on some monotonic clock.
  using Clock = std::function<double()>;

  /// A rate of 0 turns the limiter off (every request allowed).
  RateLimiter(double ratePerSecond, double burst, Clock clock, std::size_t maxKeys = 1 << 20,
              std::size_t maxBytes = std::size_t{32} << 20);

  /// Spends one token of `key`; false when its bucket is empty.
  bool allow(std::string_view key);
  /// Whether the limiter limits at all.
  bool enabled() const { return rate_ > 0; }
  /// Keys held right now, at most the `maxKeys` given.
  std::size_t size();
  /// The memory the keys held right now take, as counted against `maxBytes`.
  std::size_t bytes();
  /// What one key of `length` bytes costs the table.
  static std::size_t entryBytes(std::size_t length);

 private:
  struct Bucket {
    std::string key;
    double tokens;
    double updated;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  // Most recently used first; the map's views point into the list's keys, which never move.
  struct Shard {
    std::mutex mutex;
    std::list<Bucket> recency;
    std::unordered_map<std::string_view, std::list<Bucket>::iterator, Hash> buckets;
    std::size_t bytes = 0;
  };
  static constexpr std::size_t kShards = 32;

  double rate_;
  double burst_;
  Clock clock_;
  std::size_t maxKeysPerShard_;
  std::size_t maxBytesPerShard_;
  std::array<Shard, kShards> shards_;
};

}  // namespace rankd
