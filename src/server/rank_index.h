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
/// rank in O(log n), the first k in O(log n + k). A B+ tree with entry counts: leaves hold runs of
/// entries in rank order, inner nodes a lower bound and the entry count of each child, each field in an
/// array of its own so a search reads whole cache lines of keys. Every leaf is at the same depth and
/// every node but the root at least half full, so the depth is bounded by the number of entries alone,
/// whatever keys and handles they have and in whatever order they came; nothing recurses and nothing
/// is random. Each handle's key is kept by handle, so a device's entry is found by one descent.
/// Entries with equal keys (possible only in a file edited by hand) rank by handle. Not thread-safe:
/// the owner guards it.
class RankIndex {
 public:
  /// Handle of a device.
  using Device = std::uint32_t;
  /// Highest score a key holds.
  static constexpr std::uint32_t kMaxScore = (1u << 21) - 1;
  /// Highest arrival a key holds.
  static constexpr std::uint64_t kMaxArrival = (std::uint64_t{1} << 43) - 2;
  /// True when `key` fits the packed form (score and arrival within the bounds above).
  static bool fits(const RankKey& key) { return key.score <= kMaxScore && key.arrival <= kMaxArrival; }

  /// An empty index.
  RankIndex();

  /// Makes room for the handles below `devices`; handles are added by `set` as needed.
  void reserve(std::size_t devices) { keys_.reserve(devices); }
  /// Replaces the contents with `entries` (keys that fit) in O(n log n); of two entries of one owner
  /// only the better is kept. The sort runs on up to `threads` threads.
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
  std::size_t size() const { return size_; }
  /// Bytes held by the keys by handle and by the tree's nodes.
  std::size_t memoryBytes() const;
  /// Levels from the root to the leaves, the same for every leaf (1 while the root is a leaf).
  std::size_t depth() const { return height_ + 1; }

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

  // What one slot of a node holds: for a leaf an entry, for an inner node a child with the lower bound
  // of its entries and their number.
  struct Slot {
    Packed key = 0;
    Device device = 0;
    std::uint32_t size = 0;
    std::uint32_t child = kNone;
  };
  // A leaf: entries in rank order and the next leaf in rank order. 63 slots make 12 cache lines.
  struct alignas(64) Leaf {
    static constexpr unsigned kSlots = 63;
    Packed keys[kSlots];
    Device devices[kSlots];
    std::uint32_t count = 0;
    std::uint32_t next = kNone;
    void put(unsigned at, const Slot& slot) {
      keys[at] = slot.key;
      devices[at] = slot.device;
    }
    template <typename F>
    static void eachArray(Leaf& a, Leaf& b, F f) {
      f(a.keys, b.keys);
      f(a.devices, b.devices);
    }
  };
  // An inner node: children in rank order. Slot i's (key, device) ranks ahead of no entry of child i
  // and behind every entry of child i - 1, so slot 0's is the lower bound of the whole node, the one
  // its parent holds for it. 51 slots make 16 cache lines.
  struct alignas(64) Inner {
    static constexpr unsigned kSlots = 51;
    Packed keys[kSlots];
    Device devices[kSlots];
    std::uint32_t sizes[kSlots];
    std::uint32_t children[kSlots];
    std::uint32_t count = 0;
    void put(unsigned at, const Slot& slot) {
      keys[at] = slot.key;
      devices[at] = slot.device;
      sizes[at] = slot.size;
      children[at] = slot.child;
    }
    template <typename F>
    static void eachArray(Inner& a, Inner& b, F f) {
      f(a.keys, b.keys);
      f(a.devices, b.devices);
      f(a.sizes, b.sizes);
      f(a.children, b.children);
    }
  };
  static_assert(sizeof(Leaf) == 768 && sizeof(Inner) == 1024);
  // Nodes of one kind by number, with the numbers of released ones for reuse.
  template <typename Node>
  struct Pool {
    std::vector<Node> nodes;
    std::vector<std::uint32_t> released;
    Node& operator[](std::uint32_t n) { return nodes[n]; }
    const Node& operator[](std::uint32_t n) const { return nodes[n]; }
    // May move every node: take references after it.
    std::uint32_t allocate();
    void release(std::uint32_t n) { released.push_back(n); }
  };
  // One step of a descent: the inner node and the child taken.
  struct Step {
    std::uint32_t node;
    unsigned child;
  };
  // Inner levels are at most this many: each holds at least 25 times fewer nodes than the one below.
  static constexpr unsigned kMaxHeight = 8;

  // The child of `inner` whose entries hold the place of (key, device).
  static unsigned childFor(const Inner& inner, Packed key, Device device);
  // Number of entries of `leaf` ranked strictly ahead of (key, device).
  static unsigned placeIn(const Leaf& leaf, Packed key, Device device);
  static std::uint32_t entriesOf(const Leaf& leaf) { return leaf.count; }
  static std::uint32_t entriesOf(const Inner& inner);
  // Descends to the leaf holding the place of (key, device), adding `change` to the counts on the way;
  // fills `path` with the inner steps from the root down and gives the leaf's number.
  std::uint32_t descend(Packed key, Device device, int change, Step* path);
  // Puts `slot` at `at` of node `n`; when the node is full it splits it and gives the new right half,
  // otherwise kNone.
  template <typename Node>
  std::uint32_t insertAt(Pool<Node>& pool, std::uint32_t n, unsigned at, const Slot& slot);
  // After a split of `left`: the slot its parent takes for `right`, and `left`'s new entry count.
  template <typename Node>
  Slot splitSlot(const Pool<Node>& pool, std::uint32_t left, std::uint32_t right, std::uint32_t& leftSize) const;
  // Child `child` of inner node `parent` fell below half: it takes slots from a sibling or merges with
  // one. True when the parent lost a slot.
  template <typename Node>
  bool rebalance(Pool<Node>& pool, std::uint32_t parent, unsigned child);
  void clear();

  // Each handle's packed key, 0 where it has no entry.
  std::vector<Packed> keys_;
  Pool<Leaf> leaves_;
  Pool<Inner> inners_;
  std::uint32_t root_ = 0;
  // Inner levels above the leaves.
  unsigned height_ = 0;
  std::size_t size_ = 0;
};

}  // namespace rankd
