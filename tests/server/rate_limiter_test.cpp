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

TEST(RateLimiter, ForgettingIdleKeysKeepsLimitsOfBusyOnes) {
  double now = 0;
  // Four keys per shard, so the flood below sweeps every shard many times.
  RateLimiter limiter(1, 2, [&] { return now; }, 128);
  EXPECT_TRUE(limiter.allow("busy"));
  EXPECT_TRUE(limiter.allow("busy"));
  for (int i = 0; i < 2000; ++i) limiter.allow("idle" + std::to_string(i));
  EXPECT_FALSE(limiter.allow("busy")) << "a key with an empty bucket must not be forgotten while others come and go";
}

TEST(RateLimiter, RateZeroIsOff) {
  RateLimiter limiter(0, 1, [] { return 0.0; });
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(limiter.allow("a"));
}

}  // namespace
}  // namespace rankd
