#include "server/rate_limiter.h"

#include <algorithm>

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
  // Under a flood of distinct keys nothing may be full; then the shard starts afresh rather than grow.
  if (shard.buckets.size() >= maxKeysPerShard_) shard.buckets.clear();
}

}  // namespace rankd
