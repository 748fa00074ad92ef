#include "server/rank_index.h"

#include <algorithm>

namespace rankd {

namespace {
bool sameKey(const RankKey& a, const RankKey& b) { return a.score == b.score && a.arrival == b.arrival; }
}  // namespace

RankIndex::RankIndex(std::uint64_t seed) : random_(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))) {}

std::uint32_t RankIndex::newNode(const RankEntry& entry) {
  Node node{entry.key.arrival, entry.key.score, entry.owner, static_cast<std::uint32_t>(random_()), kNone, kNone, 1};
  if (!free_.empty()) {
    std::uint32_t n = free_.back();
    free_.pop_back();
    nodes_[n] = node;
    return n;
  }
  nodes_.push_back(node);
  return static_cast<std::uint32_t>(nodes_.size() - 1);
}

void RankIndex::pull(std::uint32_t n) {
  Node& node = nodes_[n];
  node.size = 1 + sizeOf(node.left) + sizeOf(node.right);
}

void RankIndex::build(std::vector<RankEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const RankEntry& a, const RankEntry& b) { return ranksAhead(a.key, b.key); });
  nodes_.clear();
  free_.clear();
  nodes_.reserve(entries.size());
  root_ = kNone;
  // Cartesian-tree build over the sorted run: a stack holds the right spine, so each node is pushed
  // and popped once and the result is the same treap that inserting one by one would give.
  std::vector<std::uint32_t> spine;
  for (const RankEntry& entry : entries) {
    std::uint32_t n = newNode(entry);
    std::uint32_t last = kNone;
    while (!spine.empty() && nodes_[spine.back()].priority < nodes_[n].priority) {
      last = spine.back();
      spine.pop_back();
    }
    nodes_[n].left = last;
    if (!spine.empty()) nodes_[spine.back()].right = n;
    spine.push_back(n);
  }
  if (!spine.empty()) root_ = spine.front();
  // Subtree sizes need children first, and the array order is not a post-order, so walk one.
  if (root_ == kNone) return;
  std::vector<std::pair<std::uint32_t, bool>> stack{{root_, false}};
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    stack.pop_back();
    if (expanded) {
      pull(n);
      continue;
    }
    stack.push_back({n, true});
    if (nodes_[n].left != kNone) stack.push_back({nodes_[n].left, false});
    if (nodes_[n].right != kNone) stack.push_back({nodes_[n].right, false});
  }
}

void RankIndex::split(std::uint32_t n, const RankKey& key, std::uint32_t& ahead, std::uint32_t& rest) {
  if (n == kNone) {
    ahead = rest = kNone;
    return;
  }
  if (ranksAhead(nodes_[n].key(), key)) {
    split(nodes_[n].right, key, nodes_[n].right, rest);
    ahead = n;
  } else {
    split(nodes_[n].left, key, ahead, nodes_[n].left);
    rest = n;
  }
  pull(n);
}

std::uint32_t RankIndex::merge(std::uint32_t a, std::uint32_t b) {
  if (a == kNone) return b;
  if (b == kNone) return a;
  if (nodes_[a].priority > nodes_[b].priority) {
    nodes_[a].right = merge(nodes_[a].right, b);
    pull(a);
    return a;
  }
  nodes_[b].left = merge(a, nodes_[b].left);
  pull(b);
  return b;
}

void RankIndex::insert(const RankEntry& entry) {
  std::uint32_t n = newNode(entry);
  std::uint32_t ahead = kNone;
  std::uint32_t rest = kNone;
  split(root_, entry.key, ahead, rest);
  root_ = merge(merge(ahead, n), rest);
}

std::uint32_t RankIndex::eraseFrom(std::uint32_t n, const RankKey& key) {
  Node& node = nodes_[n];
  if (sameKey(node.key(), key)) {
    std::uint32_t joined = merge(node.left, node.right);
    free_.push_back(n);
    return joined;
  }
  if (ranksAhead(key, node.key())) {
    node.left = eraseFrom(node.left, key);
  } else {
    node.right = eraseFrom(node.right, key);
  }
  pull(n);
  return n;
}

bool RankIndex::erase(const RankKey& key) {
  std::uint32_t n = root_;
  while (n != kNone && !sameKey(nodes_[n].key(), key)) {
    n = ranksAhead(key, nodes_[n].key()) ? nodes_[n].left : nodes_[n].right;
  }
  if (n == kNone) return false;
  root_ = eraseFrom(root_, key);
  return true;
}

std::uint32_t RankIndex::rankOf(const RankKey& key) const {
  std::uint32_t ahead = 0;
  std::uint32_t n = root_;
  while (n != kNone) {
    const Node& node = nodes_[n];
    if (ranksAhead(node.key(), key)) {
      ahead += sizeOf(node.left) + 1;
      n = node.right;
    } else {
      n = node.left;
    }
  }
  return ahead;
}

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
    out.push_back({nodes_[n].key(), nodes_[n].owner});
    n = nodes_[n].right;
  }
  return out;
}

}  // namespace rankd
