#include "server/rate_limiter.h"

#include <algorithm>
#include <vector>

namespace rankd {

RateLimiter::RateLimiter(double ratePerSecond, double burst, Clock clock, std::size_t maxKeys)
    : rate_(ratePerSecond),
      burst_(std::max(burst, 1.0)),
      clock_(std::move(clock)),
      maxKeysPerShard_(std::max<std::size_t>(maxKeys / kShards, 1)) {}

bool RateLimiter::allow(std::string_view key) {
  if (rate_ <= 0) return true;
  double now = clock_();
  Shard& shard = shards_[Hash{}(key) % kShards];
  std::lock_guard lock(shard.mutex);
  auto it = shard.buckets.find(key);
  if (it == shard.buckets.end()) {
    if (shard.buckets.size() >= maxKeysPerShard_) sweep(shard, now);
    it = shard.buckets.emplace(std::string(key), Bucket{burst_, now}).first;
  }
  Bucket& bucket = it->second;
  bucket.tokens = std::min(burst_, bucket.tokens + (now - bucket.updated) * rate_);
  bucket.updated = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

void RateLimiter::sweep(Shard& shard, double now) {
  // A full bucket behaves exactly like a missing one, so dropping it changes no answer.
  std::erase_if(shard.buckets, [&](const auto& item) {
    return item.second.tokens + (now - item.second.updated) * rate_ >= burst_;
  });
  if (shard.buckets.size() < maxKeysPerShard_) return;
  // Under a flood of distinct keys nothing may be full. Forget the fuller half: keys that spent their
  // tokens stay limited, so a flood cannot buy a busy key a fresh bucket, and the cost per new key
  // stays O(log n) amortised.
  using Item = std::pair<double, std::string_view>;
  std::vector<Item> items;
  items.reserve(shard.buckets.size());
  for (const auto& [key, bucket] : shard.buckets) items.push_back({bucket.tokens + (now - bucket.updated) * rate_, key});
  std::size_t drop = std::max<std::size_t>(items.size() / 2, 1);
  std::nth_element(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(drop - 1), items.end(),
                   [](const Item& a, const Item& b) { return a.first > b.first; });
  std::vector<std::string> doomed;
  for (std::size_t i = 0; i < drop; ++i) doomed.emplace_back(items[i].second);
  for (const std::string& key : doomed) shard.buckets.erase(key);
}

}  // namespace rankd
