/*
 * Keeps the entries of one mode in a treap laid over an array indexed by device handle: search
 * order is the packed key, with the handle breaking ties, and heap order is a hashed priority.
 * Single updates go through split and merge, while a bulk load sorts the entries and links the
 * tree in one pass. Rank queries add up subtree sizes, so a change to a child link has to be
 * followed by fresh sizes from there up to the root.
 */
#include "server/rank_index.h"

#include <algorithm>
#include <thread>

namespace rankd {

RankIndex::RankIndex(std::uint64_t seed) : seed_(static_cast<std::uint32_t>(seed ^ (seed >> 32))) {}

// Depends on the handle and the seed alone, so a node keeps its priority when its key changes.
// Distinct handles never tie, because the xor, the shifts and the odd multipliers are each
// reversible.
std::uint32_t RankIndex::priority(std::uint32_t n) const {
  // The murmur3 finaliser: consecutive handles get unrelated priorities.
  std::uint32_t h = n ^ seed_;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

bool RankIndex::above(std::uint32_t a, std::uint32_t b) const {
  std::uint32_t pa = priority(a);
  std::uint32_t pb = priority(b);
  return pa != pb ? pa > pb : a < b;
}

void RankIndex::pull(std::uint32_t n) {
  Node& node = nodes_[n];
  node.size = 1 + sizeOf(node.left) + sizeOf(node.right);
}

namespace {

// Sorts `items` on up to `threads` threads: runs sorted side by side, then merged in pairs.
template <typename T, typename Less>
void parallelSort(std::vector<T>& items, unsigned threads, Less less) {
  constexpr std::size_t kSmallest = 1 << 16;
  // Small inputs stay in one run. For example, 200000 items on 8 threads give 3 runs with bounds
  // 0, 66666, 133333 and 200000.
  std::size_t runs = std::clamp<std::size_t>(items.size() / kSmallest, 1, threads);
  std::vector<std::size_t> bounds;
  for (std::size_t r = 0; r <= runs; ++r) bounds.push_back(items.size() * r / runs);
  auto inParallel = [](std::size_t count, auto work) {
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < count; ++i) helpers.emplace_back(work, i);
    work(0);
    for (std::thread& t : helpers) t.join();
  };
  inParallel(runs, [&](std::size_t r) { std::sort(items.begin() + bounds[r], items.begin() + bounds[r + 1], less); });
  // Each round doubles the merged width. With 3 runs, the first round merges runs 0 and 1 while
  // run 2 has no partner, and the second merges that pair with run 2.
  for (std::size_t width = 1; width < runs; width *= 2) {
    std::size_t pairs = (runs + 2 * width - 1) / (2 * width);
    inParallel(pairs, [&](std::size_t p) {
      std::size_t first = 2 * width * p;
      if (first + width >= runs) return;
      std::inplace_merge(items.begin() + bounds[first], items.begin() + bounds[first + width],
                         items.begin() + bounds[std::min(first + 2 * width, runs)], less);
    });
  }
}

}  // namespace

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
  parallelSort(sorted, threads,
               [](const Sorted& a, const Sorted& b) { return ahead(a.key, a.device, b.key, b.device); });
  nodes_.assign(std::max<std::size_t>(nodes_.size(), sorted.empty() ? 0 : std::size_t{highest} + 1), Node{});
  root_ = kNone;
  // Cartesian-tree build over the sorted run: a stack holds the right spine, so each node is pushed and
  // popped once. A node's subtree is the run from the leftmost place it took over to the place just
  // before the node that pops it, which gives its size without another walk.
  struct Spine {
    std::uint32_t node;
    std::uint32_t first;
  };
  std::vector<Spine> spine;
  std::uint32_t place = 0;
  for (const Sorted& entry : sorted) {
    std::uint32_t n = entry.device;
    // A second entry of one device (two id rows that read alike, in a file edited by hand) is
    // dropped; sorting put the better one first.
    if (nodes_[n].key() != 0) continue;
    nodes_[n].setKey(entry.key);
    std::uint32_t last = kNone;
    std::uint32_t first = place;
    // Priorities 5, 9, 3 in rank order show the steps: the second node pops the first, takes it as
    // left child and inherits its `first` of 0; the third becomes the right child of the second.
    // The sizes end as 1, 3 and 1.
    while (!spine.empty() && above(n, spine.back().node)) {
      last = spine.back().node;
      first = spine.back().first;
      nodes_[last].size = place - first;
      spine.pop_back();
    }
    nodes_[n].left = last;
    nodes_[n].right = kNone;
    if (!spine.empty()) nodes_[spine.back().node].right = n;
    spine.push_back({n, first});
    ++place;
  }
  for (const Spine& s : spine) nodes_[s.node].size = place - s.first;
  if (!spine.empty()) root_ = spine.front().node;
}

// Relinks the search path in place: the reference handed down is the very child slot that the
// deeper call fills. `nodes_` must not grow meanwhile, since `before` and `rest` may point into
// it.
void RankIndex::split(std::uint32_t n, Packed key, Device device, std::uint32_t& before, std::uint32_t& rest) {
  if (n == kNone) {
    before = rest = kNone;
    return;
  }
  if (ahead(nodes_[n].key(), n, key, device)) {
    split(nodes_[n].right, key, device, nodes_[n].right, rest);
    before = n;
  } else {
    split(nodes_[n].left, key, device, before, nodes_[n].left);
    rest = n;
  }
  pull(n);
}

// Every entry under `a` must already rank ahead of every entry under `b`: only priorities are
// compared here, so a wrong order would go unnoticed.
std::uint32_t RankIndex::merge(std::uint32_t a, std::uint32_t b) {
  if (a == kNone) return b;
  if (b == kNone) return a;
  if (above(a, b)) {
    nodes_[a].right = merge(nodes_[a].right, b);
    pull(a);
    return a;
  }
  nodes_[b].left = merge(a, nodes_[b].left);
  pull(b);
  return b;
}

void RankIndex::set(Device device, const RankKey& key) {
  // The old entry has to leave first, because its parent would otherwise still link to a node
  // whose key and children are overwritten below.
  erase(device);
  if (device >= nodes_.size()) nodes_.resize(std::size_t{device} + 1);
  Packed packed = pack(key);
  Node& node = nodes_[device];
  node.setKey(packed);
  node.left = node.right = kNone;
  node.size = 1;
  std::uint32_t before = kNone;
  std::uint32_t rest = kNone;
  split(root_, packed, device, before, rest);
  // The new node is a complete tree of size 1 that ranks between the two halves, as merge
  // requires.
  root_ = merge(merge(before, device), rest);
}

// Walks down by key, as nodes hold no parent link, then puts the merged children in the node's
// place and renews the sizes on the way back.
std::uint32_t RankIndex::eraseFrom(std::uint32_t n, Packed key, Device device) {
  Node& node = nodes_[n];
  if (n == device) return merge(node.left, node.right);
  if (ahead(key, device, node.key(), n)) {
    node.left = eraseFrom(node.left, key, device);
  } else {
    node.right = eraseFrom(node.right, key, device);
  }
  pull(n);
  return n;
}

bool RankIndex::erase(Device device) {
  if (device >= nodes_.size() || nodes_[device].key() == 0) return false;
  root_ = eraseFrom(root_, nodes_[device].key(), device);
  // Resetting the key to 0 marks the handle as absent; eraseFrom needed the key and the links
  // until here.
  nodes_[device] = Node{};
  return true;
}

std::optional<RankKey> RankIndex::key(Device device) const {
  if (device >= nodes_.size() || nodes_[device].key() == 0) return std::nullopt;
  return unpack(nodes_[device].key());
}

// The comparison is strict, so at the device's own node the walk turns left and the entry does not
// count itself.
std::uint32_t RankIndex::rankOf(Device device) const { return countAhead(unpack(nodes_[device].key()), device); }

std::uint32_t RankIndex::countAhead(const RankKey& key, Device device) const {
  Packed packed = pack(key);
  std::uint32_t count = 0;
  std::uint32_t n = root_;
  while (n != kNone) {
    const Node& node = nodes_[n];
    if (ahead(node.key(), n, packed, device)) {
      // The whole left subtree ranks ahead as well: with 4 entries on the left, this step adds 5.
      count += sizeOf(node.left) + 1;
      n = node.right;
    } else {
      n = node.left;
    }
  }
  return count;
}

// In-order walk with an explicit stack, which lets it stop as soon as `k` entries are out.
std::vector<RankEntry> RankIndex::top(std::size_t k) const {
  std::vector<RankEntry> out;
  out.reserve(std::min(k, size()));
  std::vector<std::uint32_t> stack;
  std::uint32_t n = root_;
  while (out.size() < k && (n != kNone || !stack.empty())) {
    while (n != kNone) {
      stack.push_back(n);
      n = nodes_[n].left;
    }
    n = stack.back();
    stack.pop_back();
    out.push_back({unpack(nodes_[n].key()), n});
    n = nodes_[n].right;
  }
  return out;
}

}  // namespace rankd
