// The Redis store when Redis hangs: short timeouts, a circuit breaker, and recovery.
#include "server/redis_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_support.h"

namespace rankd::test {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A stopped Redis (SIGSTOP: connections open, nothing answers) costs one request the timeout; after it
// every request, /healthz and /metrics answer at once, and service comes back once Redis does.
TEST(RedisStore, AStoppedRedisAnswers503WithinTheTimeoutAndRecovers) {
  RedisServer redis;
  if (!redis.running()) GTEST_SKIP() << "redis-server binary not found";
  constexpr double kTimeout = 0.2;
  HarnessOptions options;
  options.redisTimeoutSeconds = kTimeout;
  Harness harness(Backend::redis, &redis, options);
  ASSERT_EQ(harness.submit("a", "ana", 0, 7).status, 200);
  redis.pause();
  auto asked = Clock::now();
  EXPECT_EQ(harness.submit("a", "ana", 0, 8).status, 503);
  EXPECT_LT(secondsSince(asked), kTimeout + 0.3);
  struct Call {
    const char* what;
    std::function<int()> status;
    int expected;
  } calls[] = {
      {"listing", [&] { return harness.topTen(0, "a").status; }, 503},
      {"submission", [&] { return harness.submit("b", "bea", 0, 1).status; }, 503},
      {"health", [&] { return request(harness.port(), "GET", "/healthz").status; }, 503},
      {"metrics", [&] { return request(harness.port(), "GET", "/metrics").status; }, 200},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    auto started = Clock::now();
    EXPECT_EQ(call.status(), call.expected);
    EXPECT_LT(secondsSince(started), kTimeout / 2) << "waited on the stopped Redis";
  }
  redis.resume();
  auto resumed = Clock::now();
  int status = 0;
  while (secondsSince(resumed) < 3 && (status = harness.topTen(0, "a").status) != 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, 200);
  EXPECT_LT(secondsSince(resumed), 2.5) << "one probe a second should find Redis back";
  EXPECT_EQ(request(harness.port(), "GET", "/healthz").status, 200);
  // The write that timed out was sent and may have landed (503 promises nothing); the one refused by the
  // open breaker never left.
  EXPECT_FALSE(harness.topTen(0, "b").json().contains("record"));
}

}  // namespace
}  // namespace rankd::test
