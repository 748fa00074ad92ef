#include "server/rank_index.h"

#include <algorithm>
#include <cstring>

#include "server/parallel_sort.h"

namespace rankd {

namespace {

// Asks for every cache line of `bytes` at `start` at once, so a node missing from the cache costs one
// memory latency rather than one per step of the search inside it.
void prefetch(const void* start, std::size_t bytes) {
  const char* at = static_cast<const char*>(start);
  for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(at + offset);
}

// Number of leading `keys` (which fall) above `key`: a binary search without branches.
unsigned countAbove(const std::uint64_t* keys, unsigned count, std::uint64_t key) {
  if (count == 0) return 0;
  const std::uint64_t* base = keys;
  for (unsigned n = count; n > 1;) {
    unsigned half = n / 2;
    base = base[half] > key ? base + half : base;
    n -= half;
  }
  return static_cast<unsigned>(base - keys) + (*base > key ? 1 : 0);
}

// Splits `total` items into `parts` runs as even as can be; the size of run `i`.
std::size_t evenShare(std::size_t total, std::size_t parts, std::size_t i) {
  return total * (i + 1) / parts - total * i / parts;
}

}  // namespace

template <typename Node>
std::uint32_t RankIndex::Pool<Node>::allocate() {
  if (!released.empty()) {
    std::uint32_t n = released.back();
    released.pop_back();
    nodes[n] = Node{};
    return n;
  }
  nodes.emplace_back();
  return static_cast<std::uint32_t>(nodes.size() - 1);
}

RankIndex::RankIndex() { clear(); }

void RankIndex::clear() {
  leaves_ = {};
  inners_ = {};
  root_ = leaves_.allocate();
  height_ = 0;
  size_ = 0;
}

unsigned RankIndex::childFor(const Inner& inner, Packed key, Device device) {
  // Slot 0 is the node's own lower bound: the search is over the slots after it. Equal keys come only
  // from a file edited by hand; among them the handle decides.
  unsigned after = 1 + countAbove(inner.keys + 1, inner.count - 1, key);
  while (after < inner.count && inner.keys[after] == key && inner.devices[after] <= device) ++after;
  return after - 1;
}

unsigned RankIndex::placeIn(const Leaf& leaf, Packed key, Device device) {
  unsigned place = countAbove(leaf.keys, leaf.count, key);
  while (place < leaf.count && leaf.keys[place] == key && leaf.devices[place] < device) ++place;
  return place;
}

std::uint32_t RankIndex::entriesOf(const Inner& inner) {
  std::uint32_t total = 0;
  for (unsigned i = 0; i < inner.count; ++i) total += inner.sizes[i];
  return total;
}

std::uint32_t RankIndex::descend(Packed key, Device device, int change, Step* path) {
  std::uint32_t n = root_;
  for (unsigned level = 0; level < height_; ++level) {
    Inner& inner = inners_[n];
    unsigned child = childFor(inner, key, device);
    inner.sizes[child] += change;
    path[level] = {n, child};
    n = inner.children[child];
  }
  return n;
}

void RankIndex::build(std::vector<RankEntry> entries, unsigned threads) {
  struct Sorted {
    Packed key;
    Device device;
  };
  std::vector<Sorted> sorted;
  sorted.reserve(entries.size());
  Device highest = 0;
  for (const RankEntry& entry : entries) {
    sorted.push_back({pack(entry.key), entry.owner});
    highest = std::max(highest, entry.owner);
  }
  entries = {};
  parallelSort(sorted, threads, [](const Sorted& a, const Sorted& b) {
    return a.key != b.key ? a.key > b.key : a.device < b.device;
  });
  keys_.assign(std::max<std::size_t>(keys_.size(), sorted.empty() ? 0 : std::size_t{highest} + 1), 0);
  // A second entry of one device (two id rows that read alike, in a file edited by hand) is dropped;
  // sorting put the better one first.
  std::size_t kept = 0;
  for (const Sorted& entry : sorted) {
    if (keys_[entry.device] != 0) continue;
    keys_[entry.device] = entry.key;
    sorted[kept++] = entry;
  }
  sorted.resize(kept);
  clear();
  if (sorted.empty()) return;
  size_ = kept;

  // Leaves filled evenly (each at least half full), then each level of inner nodes over the one below
  // the same way, until one node holds them all.
  std::size_t leafCount = (kept + Leaf::kSlots - 1) / Leaf::kSlots;
  leaves_.nodes.resize(leafCount);
  std::vector<Slot> level;
  level.reserve(leafCount);
  std::size_t from = 0;
  for (std::size_t l = 0; l < leafCount; ++l) {
    Leaf& leaf = leaves_[static_cast<std::uint32_t>(l)];
    leaf.count = static_cast<std::uint32_t>(evenShare(kept, leafCount, l));
    for (unsigned i = 0; i < leaf.count; ++i) leaf.put(i, {sorted[from + i].key, sorted[from + i].device});
    leaf.next = l + 1 < leafCount ? static_cast<std::uint32_t>(l + 1) : kNone;
    level.push_back({leaf.keys[0], leaf.devices[0], leaf.count, static_cast<std::uint32_t>(l)});
    from += leaf.count;
  }
  while (level.size() > 1) {
    std::size_t parents = (level.size() + Inner::kSlots - 1) / Inner::kSlots;
    std::vector<Slot> above;
    above.reserve(parents);
    std::size_t first = 0;
    for (std::size_t p = 0; p < parents; ++p) {
      std::uint32_t n = inners_.allocate();
      Inner& inner = inners_[n];
      inner.count = static_cast<std::uint32_t>(evenShare(level.size(), parents, p));
      for (unsigned i = 0; i < inner.count; ++i) inner.put(i, level[first + i]);
      above.push_back({inner.keys[0], inner.devices[0], entriesOf(inner), n});
      first += inner.count;
    }
    level = std::move(above);
    ++height_;
  }
  root_ = level.front().child;
}

template <typename Node>
std::uint32_t RankIndex::insertAt(Pool<Node>& pool, std::uint32_t n, unsigned at, const Slot& slot) {
  // Opens a gap of one at `gap` of `node` and fills it.
  auto place = [&slot](Node& node, unsigned gap) {
    Node::eachArray(node, node, [&](auto* array, auto*) {
      std::memmove(array + gap + 1, array + gap, (node.count - gap) * sizeof *array);
    });
    node.put(gap, slot);
    ++node.count;
  };
  if (pool[n].count < Node::kSlots) {
    place(pool[n], at);
    return kNone;
  }
  std::uint32_t right = pool.allocate();
  Node& l = pool[n];
  Node& r = pool[right];
  // Both halves end at least half full, whichever takes the new slot.
  constexpr unsigned kKept = Node::kSlots / 2;
  unsigned moved = l.count - kKept;
  Node::eachArray(l, r, [&](auto* from, auto* to) { std::memcpy(to, from + kKept, moved * sizeof *from); });
  r.count = moved;
  l.count = kKept;
  if (at <= kKept) {
    place(l, at);
  } else {
    place(r, at - kKept);
  }
  if constexpr (std::is_same_v<Node, Leaf>) {
    r.next = l.next;
    l.next = right;
  }
  return right;
}

template <typename Node>
RankIndex::Slot RankIndex::splitSlot(const Pool<Node>& pool, std::uint32_t left, std::uint32_t right,
                                     std::uint32_t& leftSize) const {
  leftSize = entriesOf(pool[left]);
  const Node& r = pool[right];
  return {r.keys[0], r.devices[0], entriesOf(r), right};
}

void RankIndex::set(Device device, const RankKey& key) {
  erase(device);
  if (device >= keys_.size()) keys_.resize(std::size_t{device} + 1, 0);
  Packed packed = pack(key);
  keys_[device] = packed;
  ++size_;
  Step path[kMaxHeight];
  std::uint32_t leaf = descend(packed, device, +1, path);
  std::uint32_t right = insertAt(leaves_, leaf, placeIn(leaves_[leaf], packed, device), {packed, device});
  if (right == kNone) return;
  // Each split hands a new right half up to the parent, which may split in turn.
  std::uint32_t leftSize = 0;
  Slot up = splitSlot(leaves_, leaf, right, leftSize);
  std::uint32_t left = leaf;
  for (unsigned level = height_; level-- > 0;) {
    auto [parent, child] = path[level];
    inners_[parent].sizes[child] = leftSize;
    right = insertAt(inners_, parent, child + 1, up);
    if (right == kNone) return;
    up = splitSlot(inners_, parent, right, leftSize);
    left = parent;
  }
  // The root split: a new root over both halves.
  std::uint32_t oldRoot = left;
  Slot first = height_ == 0 ? Slot{leaves_[oldRoot].keys[0], leaves_[oldRoot].devices[0], leftSize, oldRoot}
                            : Slot{inners_[oldRoot].keys[0], inners_[oldRoot].devices[0], leftSize, oldRoot};
  root_ = inners_.allocate();
  Inner& root = inners_[root_];
  root.put(0, first);
  root.put(1, up);
  root.count = 2;
  ++height_;
}

template <typename Node>
bool RankIndex::rebalance(Pool<Node>& pool, std::uint32_t parent, unsigned child) {
  Inner& p = inners_[parent];
  // The pair of neighbours under one parent: the child and the one before it, or after it for the first.
  unsigned a = child > 0 ? child - 1 : child;
  unsigned b = a + 1;
  Node& first = pool[p.children[a]];
  Node& second = pool[p.children[b]];
  if (first.count + second.count <= Node::kSlots) {
    Node::eachArray(second, first, [&](auto* from, auto* to) {
      std::memcpy(to + first.count, from, second.count * sizeof *from);
    });
    first.count += second.count;
    if constexpr (std::is_same_v<Node, Leaf>) first.next = second.next;
    pool.release(p.children[b]);
    p.sizes[a] += p.sizes[b];
    Inner::eachArray(p, p, [&](auto* array, auto*) {
      std::memmove(array + b, array + b + 1, (p.count - b - 1) * sizeof *array);
    });
    --p.count;
    return true;
  }
  // Too many for one node: share them evenly, so both end at least half full.
  unsigned firstCount = (first.count + second.count) / 2;
  if (first.count < firstCount) {
    unsigned moved = firstCount - first.count;
    Node::eachArray(second, first, [&](auto* from, auto* to) {
      std::memcpy(to + first.count, from, moved * sizeof *from);
      std::memmove(from, from + moved, (second.count - moved) * sizeof *from);
    });
    first.count += moved;
    second.count -= moved;
  } else {
    unsigned moved = first.count - firstCount;
    Node::eachArray(first, second, [&](auto* from, auto* to) {
      std::memmove(to + moved, to, second.count * sizeof *to);
      std::memcpy(to, from + firstCount, moved * sizeof *from);
    });
    first.count -= moved;
    second.count += moved;
  }
  std::uint32_t both = p.sizes[a] + p.sizes[b];
  p.sizes[a] = entriesOf(first);
  p.sizes[b] = both - p.sizes[a];
  p.keys[b] = second.keys[0];
  p.devices[b] = second.devices[0];
  return false;
}

bool RankIndex::erase(Device device) {
  if (device >= keys_.size() || keys_[device] == 0) return false;
  Packed packed = keys_[device];
  keys_[device] = 0;
  --size_;
  Step path[kMaxHeight];
  std::uint32_t n = descend(packed, device, -1, path);
  Leaf& leaf = leaves_[n];
  unsigned at = placeIn(leaf, packed, device);
  Leaf::eachArray(leaf, leaf, [&](auto* array, auto*) {
    std::memmove(array + at, array + at + 1, (leaf.count - at - 1) * sizeof *array);
  });
  --leaf.count;
  if (height_ == 0 || leaf.count >= Leaf::kSlots / 2) return true;
  // Underfull nodes take from or merge with a neighbour, from the leaf upward while parents lose slots.
  unsigned level = height_ - 1;
  bool shrank = rebalance(leaves_, path[level].node, path[level].child);
  while (shrank) {
    const Inner& inner = inners_[path[level].node];
    if (level == 0) {
      // A root left with one child hands the tree to it.
      if (inner.count == 1) {
        std::uint32_t oldRoot = root_;
        root_ = inner.children[0];
        inners_.release(oldRoot);
        --height_;
      }
      break;
    }
    if (inner.count >= Inner::kSlots / 2) break;
    --level;
    shrank = rebalance(inners_, path[level].node, path[level].child);
  }
  return true;
}

std::optional<RankKey> RankIndex::key(Device device) const {
  if (device >= keys_.size() || keys_[device] == 0) return std::nullopt;
  return unpack(keys_[device]);
}

std::uint32_t RankIndex::rankOf(Device device) const { return countAhead(unpack(keys_[device]), device); }

std::uint32_t RankIndex::countAhead(const RankKey& key, Device device) const {
  Packed packed = pack(key);
  std::uint32_t count = 0;
  std::uint32_t n = root_;
  for (unsigned level = 0; level < height_; ++level) {
    const Inner& inner = inners_[n];
    prefetch(inner.keys, inner.count * sizeof(Packed));
    unsigned child = childFor(inner, packed, device);
    n = inner.children[child];
    // The next node's keys load while the counts before the child are summed.
    prefetch(level + 1 < height_ ? static_cast<const void*>(inners_[n].keys) : leaves_[n].keys, 64);
    for (unsigned i = 0; i < child; ++i) count += inner.sizes[i];
  }
  const Leaf& leaf = leaves_[n];
  prefetch(leaf.keys, leaf.count * sizeof(Packed));
  return count + placeIn(leaf, packed, device);
}

std::vector<RankEntry> RankIndex::top(std::size_t k) const {
  std::vector<RankEntry> out;
  out.reserve(std::min(k, size()));
  std::uint32_t n = root_;
  for (unsigned level = 0; level < height_; ++level) n = inners_[n].children[0];
  for (; n != kNone && out.size() < k; n = leaves_[n].next) {
    const Leaf& leaf = leaves_[n];
    for (unsigned i = 0; i < leaf.count && out.size() < k; ++i) out.push_back({unpack(leaf.keys[i]), leaf.devices[i]});
  }
  return out;
}

std::size_t RankIndex::memoryBytes() const {
  return keys_.size() * sizeof(Packed) + leaves_.nodes.size() * sizeof(Leaf) + inners_.nodes.size() * sizeof(Inner);
}

}  // namespace rankd
