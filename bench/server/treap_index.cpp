#include "treap_index.h"

#include <algorithm>

#include "crafted_ranking.h"
#include "server/parallel_sort.h"

namespace bench {

// The very priorities the crafted ranking was built against.
std::uint32_t TreapIndex::priority(std::uint32_t n) { return rankd::crafted::formerPriority(n); }

bool TreapIndex::above(std::uint32_t a, std::uint32_t b) {
  std::uint32_t pa = priority(a);
  std::uint32_t pb = priority(b);
  return pa != pb ? pa > pb : a < b;
}

void TreapIndex::pull(std::uint32_t n) {
  Node& node = nodes_[n];
  node.size = 1 + sizeOf(node.left) + sizeOf(node.right);
}

void TreapIndex::build(std::vector<rankd::RankEntry> entries) {
  struct Sorted {
    Packed key;
    Device device;
  };
  std::vector<Sorted> sorted;
  sorted.reserve(entries.size());
  Device highest = 0;
  for (const rankd::RankEntry& entry : entries) {
    sorted.push_back({pack(entry.key), entry.owner});
    highest = std::max(highest, entry.owner);
  }
  rankd::parallelSort(sorted, 1,
                      [](const Sorted& a, const Sorted& b) { return ahead(a.key, a.device, b.key, b.device); });
  nodes_.assign(sorted.empty() ? 0 : std::size_t{highest} + 1, Node{});
  root_ = kNone;
  // Cartesian-tree build over the sorted run, the right spine on a stack.
  struct Spine {
    std::uint32_t node;
    std::uint32_t first;
  };
  std::vector<Spine> spine;
  std::uint32_t place = 0;
  for (const Sorted& entry : sorted) {
    std::uint32_t n = entry.device;
    if (nodes_[n].key() != 0) continue;
    nodes_[n].setKey(entry.key);
    std::uint32_t last = kNone;
    std::uint32_t first = place;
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

void TreapIndex::split(std::uint32_t n, Packed key, Device device, std::uint32_t& before, std::uint32_t& rest) {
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

std::uint32_t TreapIndex::merge(std::uint32_t a, std::uint32_t b) {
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

std::uint32_t TreapIndex::eraseFrom(std::uint32_t n, Packed key, Device device) {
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

void TreapIndex::set(Device device, const rankd::RankKey& key) {
  if (device < nodes_.size() && nodes_[device].key() != 0) {
    root_ = eraseFrom(root_, nodes_[device].key(), device);
    nodes_[device] = Node{};
  }
  if (device >= nodes_.size()) nodes_.resize(std::size_t{device} + 1);
  Packed packed = pack(key);
  Node& node = nodes_[device];
  node.setKey(packed);
  node.left = node.right = kNone;
  node.size = 1;
  std::uint32_t before = kNone;
  std::uint32_t rest = kNone;
  split(root_, packed, device, before, rest);
  root_ = merge(merge(before, device), rest);
}

std::uint32_t TreapIndex::rankOf(Device device) const {
  Packed packed = nodes_[device].key();
  std::uint32_t count = 0;
  std::uint32_t n = root_;
  while (n != kNone) {
    const Node& node = nodes_[n];
    if (ahead(node.key(), n, packed, device)) {
      count += sizeOf(node.left) + 1;
      n = node.right;
    } else {
      n = node.left;
    }
  }
  return count;
}

std::vector<rankd::RankEntry> TreapIndex::top(std::size_t k) const {
  std::vector<rankd::RankEntry> out;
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

std::size_t TreapIndex::depth() const {
  std::size_t deepest = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> stack;
  if (root_ != kNone) stack.push_back({root_, 1});
  while (!stack.empty()) {
    auto [n, level] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, level);
    for (std::uint32_t child : {nodes_[n].left, nodes_[n].right}) {
      if (child != kNone) stack.push_back({child, level + 1});
    }
  }
  return deepest;
}

}  // namespace bench
