#include "server/rate_limiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace rankd {

std::string addressBucket(std::string_view address) {
  std::string text(address);
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
  static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  char out[INET6_ADDRSTRLEN + 4];
  if (std::memcmp(v6.s6_addr, kMappedPrefix, sizeof kMappedPrefix) == 0) {
    inet_ntop(AF_INET, v6.s6_addr + 12, out, sizeof out);
    return out;
  }
  std::memset(v6.s6_addr + 8, 0, 8);
  inet_ntop(AF_INET6, &v6, out, sizeof out);
  return std::string(out) + "/64";
}

RateLimiter::RateLimiter(double ratePerSecond, double burst, Clock clock, std::size_t maxKeys, std::size_t maxBytes)
    : rate_(ratePerSecond),
      burst_(std::max(burst, 1.0)),
      clock_(std::move(clock)),
      maxKeysPerShard_(std::max<std::size_t>(maxKeys / kShards, 1)),
      maxBytesPerShard_(std::max(maxBytes / kShards, entryBytes(0))) {}

std::size_t RateLimiter::entryBytes(std::size_t length) {
  // A heap block is its size plus an 8-byte header, rounded up to 16 and at least 32 (glibc).
  auto block = [](std::size_t size) { return std::max<std::size_t>(32, (size + 8 + 15) / 16 * 16); };
  // The list node (two links and the bucket), the map node (a link, the key's view, the iterator and
  // the cached hash), one slot of the map's bucket array, and the key's own block once it outgrows
  // the string's inline buffer.
  std::size_t listNode = block(2 * sizeof(void*) + sizeof(Bucket));
  std::size_t mapNode = block(sizeof(void*) + sizeof(std::string_view) + sizeof(void*) + sizeof(std::size_t));
  std::size_t key = length < 16 ? 0 : block(length + 1);
  return listNode + mapNode + sizeof(void*) + key;
}

bool RateLimiter::allow(std::string_view key) {
  if (rate_ <= 0) return true;
  double now = clock_();
  Shard& shard = shards_[Hash{}(key) % kShards];
  std::lock_guard lock(shard.mutex);
  auto found = shard.buckets.find(key);
  std::list<Bucket>::iterator bucket;
  if (found != shard.buckets.end()) {
    bucket = found->second;
    shard.recency.splice(shard.recency.begin(), shard.recency, bucket);
  } else {
    std::size_t cost = entryBytes(key.size());
    // The least recently used keys go until the new one fits both bounds.
    while (!shard.recency.empty() &&
           (shard.buckets.size() >= maxKeysPerShard_ || shard.bytes + cost > maxBytesPerShard_)) {
      shard.bytes -= entryBytes(shard.recency.back().key.size());
      shard.buckets.erase(shard.recency.back().key);
      shard.recency.pop_back();
    }
    shard.recency.push_front(Bucket{std::string(key), burst_, now});
    shard.bytes += cost;
    bucket = shard.recency.begin();
    shard.buckets.emplace(bucket->key, bucket);
  }
  bucket->tokens = std::min(burst_, bucket->tokens + (now - bucket->updated) * rate_);
  bucket->updated = now;
  if (bucket->tokens < 1) return false;
  bucket->tokens -= 1;
  return true;
}

std::size_t RateLimiter::bytes() {
  std::size_t total = 0;
  for (Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    total += shard.bytes;
  }
  return total;
}

// Shards are locked one after another, so under load the sum may mix different moments.
std::size_t RateLimiter::size() {
  std::size_t total = 0;
  for (Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    total += shard.buckets.size();
  }
  return total;
}

}  // namespace rankd
