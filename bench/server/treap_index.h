#pragma once

// The ranking's former order-statistic index, kept only as the benchmarks' baseline: a treap whose
// node for device d is element d of one array and whose heap priority is a hash of d under a fixed
// seed. Its split, merge and erase recurse, so the crafted ranking (tests/server/crafted_ranking.h)
// makes it a chain; the benchmarks build that chain but never write to it.
#include <cstdint>
#include <vector>

#include "server/rank_index.h"

namespace bench {

class TreapIndex {
 public:
  using Device = std::uint32_t;

  /// Replaces the contents with `entries` (keys that fit); of two entries of one owner the better stays.
  void build(std::vector<rankd::RankEntry> entries);
  /// Places the device's entry at `key`, moving it when it has one.
  void set(Device device, const rankd::RankKey& key);
  /// Number of entries ranked strictly ahead of the device's entry; it must have one.
  std::uint32_t rankOf(Device device) const;
  /// The first `k` entries, best first.
  std::vector<rankd::RankEntry> top(std::size_t k) const;
  /// Levels from the root to the deepest leaf.
  std::size_t depth() const;

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  using Packed = std::uint64_t;
  static constexpr int kArrivalBits = 43;
  static Packed pack(const rankd::RankKey& key) {
    return (Packed{key.score} << kArrivalBits) | (rankd::RankIndex::kMaxArrival + 1 - key.arrival);
  }
  static rankd::RankKey unpack(Packed packed) {
    return {static_cast<std::uint32_t>(packed >> kArrivalBits),
            rankd::RankIndex::kMaxArrival + 1 - (packed & ((Packed{1} << kArrivalBits) - 1))};
  }
  struct Node {
    std::uint32_t keyHigh = 0;
    std::uint32_t keyLow = 0;
    std::uint32_t left = kNone;
    std::uint32_t right = kNone;
    std::uint32_t size = 0;
    Packed key() const { return (Packed{keyHigh} << 32) | keyLow; }
    void setKey(Packed key) {
      keyHigh = static_cast<std::uint32_t>(key >> 32);
      keyLow = static_cast<std::uint32_t>(key);
    }
  };
  static bool ahead(Packed a, Device da, Packed b, Device db) { return a != b ? a > b : da < db; }
  static std::uint32_t priority(std::uint32_t n);
  static bool above(std::uint32_t a, std::uint32_t b);
  void pull(std::uint32_t n);
  std::uint32_t sizeOf(std::uint32_t n) const { return n == kNone ? 0 : nodes_[n].size; }
  void split(std::uint32_t n, Packed key, Device device, std::uint32_t& before, std::uint32_t& rest);
  std::uint32_t merge(std::uint32_t a, std::uint32_t b);
  std::uint32_t eraseFrom(std::uint32_t n, Packed key, Device device);

  std::vector<Node> nodes_;
  std::uint32_t root_ = kNone;
};

}  // namespace bench
