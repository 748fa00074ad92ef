#pragma once

#include <cstdint>
#include <random>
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

/// One ranked entry: its key and the caller's handle for the device it belongs to.
struct RankEntry {
  RankKey key;
  std::uint32_t owner = 0;
};

/// Order-statistic index over the entries of one mode: insert, erase and rank in O(log n), the first k
/// in O(log n + k). A treap whose nodes live in one array linked by 32-bit indices, so an entry costs
/// 32 bytes. Keys must be distinct (arrivals are unique). Not thread-safe: the owner guards it.
class RankIndex {
 public:
  /// An empty index whose node priorities come from `seed`.
  explicit RankIndex(std::uint64_t seed = 0x9e3779b97f4a7c15ULL);

  /// Replaces the contents with `entries` in O(n log n) for the sort plus O(n) for the tree.
  void build(std::vector<RankEntry> entries);
  /// Adds an entry whose key is not in the index yet.
  void insert(const RankEntry& entry);
  /// Removes the entry with exactly this key; returns false when there is none.
  bool erase(const RankKey& key);
  /// Number of entries ranked strictly ahead of `key` (the 0-based position of an entry with that key).
  std::uint32_t rankOf(const RankKey& key) const;
  /// The first `k` entries, best first.
  std::vector<RankEntry> top(std::size_t k) const;
  /// Number of entries.
  std::size_t size() const { return root_ == kNone ? 0 : nodes_[root_].size; }
  /// Bytes held by the node array (capacity, not just the live nodes).
  std::size_t memoryBytes() const { return nodes_.capacity() * sizeof(Node) + free_.capacity() * sizeof(std::uint32_t); }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // Fields ordered so the node packs into 32 bytes.
  struct Node {
    std::uint64_t arrival;
    std::uint32_t score;
    std::uint32_t owner;
    std::uint32_t priority;
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t size;
    RankKey key() const { return {score, arrival}; }
  };
  static_assert(sizeof(Node) == 32);

  std::uint32_t newNode(const RankEntry& entry);
  void pull(std::uint32_t n);
  std::uint32_t sizeOf(std::uint32_t n) const { return n == kNone ? 0 : nodes_[n].size; }
  // Splits `n` into the entries ranked ahead of `key` and the rest.
  void split(std::uint32_t n, const RankKey& key, std::uint32_t& ahead, std::uint32_t& rest);
  std::uint32_t merge(std::uint32_t a, std::uint32_t b);
  std::uint32_t eraseFrom(std::uint32_t n, const RankKey& key);

  std::vector<Node> nodes_;
  std::vector<std::uint32_t> free_;
  std::uint32_t root_ = kNone;
  std::mt19937 random_;
};

}  // namespace rankd
