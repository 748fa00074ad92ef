#include "server/rate_limiter.h"

#include <gtest/gtest.h>

namespace rankd {
namespace {

TEST(RateLimiter, BurstThenRefillPerKey) {
  double now = 100;
  RateLimiter limiter(2, 3, [&] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a")) << i;
  EXPECT_FALSE(limiter.allow("a"));
  EXPECT_TRUE(limiter.allow("b")) << "keys have buckets of their own";
  now += 0.25;  // half a token
  EXPECT_FALSE(limiter.allow("a"));
  now += 0.25;
  EXPECT_TRUE(limiter.allow("a"));
  EXPECT_FALSE(limiter.allow("a"));
  now += 3600;  // a long pause refills only up to the burst
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a")) << i;
  EXPECT_FALSE(limiter.allow("a"));
}

// The table holds at most its size; a flood of new keys forgets the least recently used ones, so a
// key in steady use keeps its spent bucket while one left alone is forgotten.
TEST(RateLimiter, HoldsAtMostItsSizeAndForgetsTheLeastRecentlyUsed) {
  double now = 0;
  // Four keys per shard.
  RateLimiter limiter(0.001, 2, [&] { return now; }, 128);
  for (const char* key : {"busy", "left"}) {
    EXPECT_TRUE(limiter.allow(key));
    EXPECT_TRUE(limiter.allow(key));
    EXPECT_FALSE(limiter.allow(key));
  }
  for (int i = 0; i < 20000; ++i) {
    limiter.allow("flood" + std::to_string(i));
    if (i % 2 == 0) {
      EXPECT_FALSE(limiter.allow("busy")) << i;
    }
    EXPECT_LE(limiter.size(), 128u);
  }
  EXPECT_TRUE(limiter.allow("left")) << "a key unused through the flood was forgotten, so it starts full";
}

// Long keys reach the byte bound long before the key bound: the table then holds what the bytes
// allow, counted as the allocator rounds them, and short keys get more of them.
TEST(RateLimiter, HoldsAtMostItsBytes) {
  constexpr std::size_t kBytes = 256 * 1024;
  RateLimiter limiter(1, 1, [] { return 0.0; }, 1 << 20, kBytes);
  for (int i = 0; i < 20000; ++i) limiter.allow(std::string(130, 'k') + std::to_string(i));
  EXPECT_LE(limiter.bytes(), kBytes);
  EXPECT_EQ(limiter.bytes(), limiter.size() * RateLimiter::entryBytes(135));
  EXPECT_GT(limiter.bytes(), kBytes * 3 / 4) << "shards fill evenly enough to use most of it";
  EXPECT_GT(RateLimiter::entryBytes(135), RateLimiter::entryBytes(10) + 135);
}

TEST(RateLimiter, AddressesAreBucketedByNetwork) {
  struct Case {
    const char* address;
    const char* bucket;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"not an address", "not an address"},
  };
  for (const Case& c : cases) EXPECT_EQ(addressBucket(c.address), c.bucket) << c.address;
}

TEST(RateLimiter, RateZeroIsOff) {
  RateLimiter limiter(0, 1, [] { return 0.0; });
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(limiter.allow("a"));
}

}  // namespace
}  // namespace rankd
