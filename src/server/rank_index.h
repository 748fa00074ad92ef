#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace rankd {

/// Sort key of one entry: a higher score ranks ahead; on equal scores the lower arrival (who got there first).
struct RankKey {
  std::uint32_t score = 0;
  std::uint64_t arrival = 0;
};

/// True when `a` ranks strictly ahead of `b`.
inline bool ranksAhead(const RankKey& a, const RankKey& b) {
  return a.score != b.score ? a.score > b.score : a.arrival < b.arrival;
}

/// One ranked entry: its key and the handle of the device it belongs to.
struct RankEntry {
  RankKey key;
  std::uint32_t owner = 0;
};

/// Order-statistic index over the entries of one mode, at most one per device handle: set, erase and
/// rank in O(log n), the first k in O(log n + k). A treap whose node for device d is element d of one
/// array, so a device's entry is found without a search; a node holds the packed key, two child links
/// and the subtree size in 20 bytes, and its heap priority is a hash of its handle. Entries with equal
/// keys (possible only in a file edited by hand) rank by handle. Not thread-safe: the owner guards it.
class RankIndex {
 public:
  /// Handle of a device: an index into the node array.
  using Device = std::uint32_t;
  /// Highest score a key holds.
  static constexpr std::uint32_t kMaxScore = (1u << 21) - 1;
  /// Highest arrival a key holds.
  static constexpr std::uint64_t kMaxArrival = (std::uint64_t{1} << 43) - 2;
  /// True when `key` fits the packed form (score and arrival within the bounds above).
  static bool fits(const RankKey& key) { return key.score <= kMaxScore && key.arrival <= kMaxArrival; }

  /// An empty index whose node priorities come from `seed`.
  explicit RankIndex(std::uint64_t seed = 0x9e3779b97f4a7c15ULL);

  /// Makes room for the handles below `devices`; handles are added by `set` as needed.
  void reserve(std::size_t devices) { nodes_.reserve(devices); }
  /// Replaces the contents with `entries` (keys that fit) in O(n log n); of two entries of one owner
  /// only the better is kept.
  /// The sort runs on up to `threads` threads.
  void build(std::vector<RankEntry> entries, unsigned threads = 1);
  /// Places the device's entry at `key` (which fits), moving it when it has one.
  void set(Device device, const RankKey& key);
  /// Removes the device's entry; false when it has none.
  bool erase(Device device);
  /// The device's key, when it has an entry.
  std::optional<RankKey> key(Device device) const;
  /// Number of entries ranked strictly ahead of the device's entry (its 0-based place); it must have one.
  std::uint32_t rankOf(Device device) const;
  /// Number of entries that rank strictly ahead of an entry of `device` at `key`, present or not.
  std::uint32_t countAhead(const RankKey& key, Device device) const;
  /// The first `k` entries, best first.
  std::vector<RankEntry> top(std::size_t k) const;
  /// Number of entries.
  std::size_t size() const { return root_ == kNone ? 0 : nodes_[root_].size; }
  /// Bytes held by the nodes in use.
  std::size_t memoryBytes() const { return nodes_.size() * sizeof(Node); }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // The packed key: score above, arrival counted down below, so a larger number ranks ahead; 0 marks
  // a handle without an entry (every real key has a low part of at least 1).
  using Packed = std::uint64_t;
  static constexpr int kArrivalBits = 43;
  static Packed pack(const RankKey& key) {
    return (Packed{key.score} << kArrivalBits) | (kMaxArrival + 1 - key.arrival);
  }
  static RankKey unpack(Packed packed) {
    return {static_cast<std::uint32_t>(packed >> kArrivalBits),
            kMaxArrival + 1 - (packed & ((Packed{1} << kArrivalBits) - 1))};
  }
  // The key is split into two words so the node packs into 20 bytes.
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
  static_assert(sizeof(Node) == 20);

  // Whether (a, da) ranks strictly ahead of (b, db).
  static bool ahead(Packed a, Device da, Packed b, Device db) { return a != b ? a > b : da < db; }
  std::uint32_t priority(std::uint32_t n) const;
  // Whether node a belongs above node b in the heap order.
  bool above(std::uint32_t a, std::uint32_t b) const;
  void pull(std::uint32_t n);
  std::uint32_t sizeOf(std::uint32_t n) const { return n == kNone ? 0 : nodes_[n].size; }
  // Splits `n` into the entries ranked ahead of (key, device) and the rest.
  void split(std::uint32_t n, Packed key, Device device, std::uint32_t& before, std::uint32_t& rest);
  std::uint32_t merge(std::uint32_t a, std::uint32_t b);
  std::uint32_t eraseFrom(std::uint32_t n, Packed key, Device device);

  std::vector<Node> nodes_;
  std::uint32_t root_ = kNone;
  std::uint32_t seed_;
};

}  // namespace rankd
