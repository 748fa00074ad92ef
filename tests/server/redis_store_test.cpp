// The Redis store when Redis hangs: short timeouts, a circuit breaker, and recovery.
#include "server/redis_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "blocking_store.h"
#include "server/options.h"
#include "server/redis_sentinel.h"
#include "sentinel_cluster.h"
#include "slow_proxy.h"
#include "test_support.h"

namespace rankd::test {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Polls `condition` every 50 ms for up to `seconds`.
bool within(double seconds, const std::function<bool()>& condition) {
  for (auto start = Clock::now(); secondsSince(start) < seconds;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// How many listings the Redis at `port` has answered: its count of rank lookups.
long rankReads(std::uint16_t port) {
  std::string info = redisCommand(port, {"INFO", "commandstats"}, 0.2);
  std::size_t at = info.find("cmdstat_zrevrank:calls=");
  return at == std::string::npos ? 0L : std::stol(info.substr(at + 23));
}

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


// Times `call` and gives back its status and how long it took.
std::pair<int, double> timed(const std::function<int()>& call) {
  auto started = Clock::now();
  int status = call();
  return {status, secondsSince(started)};
}

// Redis behind a proxy that delays or trickles its replies. The timeout bounds a whole call, not each
// read: a trickled reply opens the breaker within the timeout. Redis calls run off the HTTP worker, so
// /healthz on the same single worker answers at once while listings wait on a slow Redis. Service comes
// back within a probe's second once replies are on time again.
TEST(RedisStore, ASlowOrTricklingRedisIsBoundedByTheTimeoutPerCall) {
  RedisServer redis;
  if (!redis.running()) GTEST_SKIP() << "redis-server binary not found";
  SlowProxy proxy(redis.port());
  constexpr double kTimeout = 0.25;
  constexpr double kMargin = 0.1;
  HarnessOptions options;
  options.redisTimeoutSeconds = kTimeout;
  options.redisPort = proxy.port();
  options.topCacheSeconds = 0;
  options.server.workers = 1;
  Harness harness(Backend::redis, &redis, options);
  ASSERT_EQ(harness.submit("a", "ana", 0, 7).status, 200);
  auto listing = [&] { return harness.topTen(0, "a").status; };
  auto health = [&] { return request(harness.port(), "GET", "/healthz").status; };

  // Replies 60 ms late (a listing makes two round trips): four clients list at once, each answered in
  // time, and /healthz on the same worker does not wait behind them.
  proxy.set(SlowProxy::Mode::delay, 60);
  std::vector<std::pair<int, double>> listings(12);
  std::vector<std::thread> clients;
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < 3; ++i) listings[c * 3 + i] = timed(listing);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto [healthStatus, healthSeconds] = timed(health);
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(healthStatus, 200);
  EXPECT_LT(healthSeconds, 0.05) << "/healthz waited behind listings on a slow Redis";
  for (auto [status, seconds] : listings) {
    EXPECT_EQ(status, 200);
    EXPECT_LT(seconds, kTimeout + kMargin);
  }

  struct Slowness {
    const char* what;
    SlowProxy::Mode mode;
    int milliseconds;
  } slowness[] = {{"replies 600 ms late", SlowProxy::Mode::delay, 600},
                  {"a byte every 40 ms", SlowProxy::Mode::trickle, 40}};
  for (const Slowness& slow : slowness) {
    SCOPED_TRACE(slow.what);
    proxy.set(slow.mode, slow.milliseconds);
    auto [first, firstSeconds] = timed(listing);
    EXPECT_EQ(first, 503);
    EXPECT_LT(firstSeconds, kTimeout + kMargin) << "the call outlived its timeout";
    // The breaker is open: everything answers at once, and stays so (the probe gets no timely answer).
    for (int i = 0; i < 6; ++i) {
      for (const auto& call : {std::function<int()>(listing), std::function<int()>(health)}) {
        auto [status, seconds] = timed(call);
        EXPECT_EQ(status, 503);
        EXPECT_LT(seconds, 0.05);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    proxy.set(SlowProxy::Mode::passThrough);
    // Replies still held back by the proxy drain within the slowness set above.
    std::this_thread::sleep_for(std::chrono::milliseconds(slow.milliseconds));
    auto onTime = Clock::now();
    int status = 0;
    while (secondsSince(onTime) < 3 && (status = listing()) != 200) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, 200);
    EXPECT_LT(secondsSince(onTime), 1.0) << "a probe while the breaker is open should find Redis on time";
    EXPECT_EQ(health(), 200);
  }
}


// With a replica to wait for, a write is acknowledged only once the replica has it. While the replica
// hangs every write fails, and so does the repeat of one that reached the primary, sent through another
// instance as a game's resubmission may be (it changes nothing there, yet must not be acknowledged
// before the first attempt is replicated); reads still answer.
TEST(RedisStore, WritesWaitForAReplica) {
  if (std::system("command -v redis-server >/dev/null 2>&1") != 0) GTEST_SKIP() << "redis-server binary not found";
  // The primary starts a replica's first sync at once, not after the default five seconds.
  RedisProcess primary("primary", {"--save", "", "--appendonly", "no", "--repl-diskless-sync-delay", "0"});
  RedisProcess replica("replica", {"--save", "", "--appendonly", "no"});
  ASSERT_TRUE(primary.start());
  ASSERT_TRUE(replica.start({"--replicaof", "127.0.0.1", std::to_string(primary.port())}));
  std::vector<std::unique_ptr<RedisStore>> instances;
  for (int i = 0; i < 2; ++i) {
    instances.push_back(std::make_unique<RedisStore>("127.0.0.1", primary.port(), "w:", 0, 0.5, 1));
    instances.back()->requireReplicas(1);
    std::string error;
    ASSERT_TRUE(instances.back()->connect(error)) << error;
  }
  RedisStore& first = *instances[0];
  RedisStore& second = *instances[1];
  // A replica fresh from its first sync gets the stream once it has acknowledged the sync, within a second.
  bool first5 = false;
  for (int i = 0; i < 30 && !(first5 = submitRecord(first, {"a", "ana", 0, 5})); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(first5) << "a write was never acknowledged with the replica in step";

  replica.pause();
  struct Write {
    const char* what;
    std::function<bool()> write;
  } writes[] = {
      {"a better record", [&] { return submitRecord(first, {"a", "ana", 0, 9}); }},
      {"the same record through another instance", [&] { return submitRecord(second, {"a", "ana", 0, 9}); }},
      {"a lower record", [&] { return submitRecord(second, {"a", "ana", 0, 1}); }},
      {"a registration", [&] { return registerDevice(second, {"a", "iPhone", "ES", "ana"}); }},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    EXPECT_FALSE(w.write());
  }
  std::optional<TopTen> listing = topTen(second, 0, "a");
  ASSERT_TRUE(listing.has_value()) << "a write that found too few replicas must not open the breaker";
  EXPECT_EQ(listing->own->record, 9u) << "the primary holds the unacknowledged write";

  replica.resume();
  bool stored = false;
  for (int i = 0; i < 50 && !(stored = submitRecord(second, {"a", "ana", 0, 9})); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(stored) << "the repeated write is acknowledged once the replica has caught up";
  EXPECT_FALSE(redisCommand(replica.port(), {"ZSCORE", "w:rank:0", "a"}).empty());
}
// Listings through a store that reads replicas: from the replica while it is in step, from the primary
// while the replica hangs, and from the replica again once the primary has crashed, before the
// Sentinels have promoted anything (writes are refused meanwhile).
TEST(RedisStore, ListingsReadAFreshReplicaAndOutliveThePrimary) {
  SentinelCluster cluster;
  if (!cluster.running()) GTEST_SKIP() << "redis-server could not start a primary, a replica and three Sentinels";
  std::vector<RedisEndpoint> sentinels;
  ASSERT_TRUE(parseEndpointList(cluster.sentinelList(), sentinels));
  RedisStore store("", 0, "r:", 0, 0.25);
  store.followSentinels(sentinels, SentinelCluster::kMaster);
  store.requireReplicas(1);
  store.readFromReplicas(5);
  std::string error;
  ASSERT_TRUE(store.connect(error)) << error;
  bool stored = false;
  for (int i = 0; i < 30 && !(stored = submitRecord(store, {"a", "ana", 0, 5})); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(stored);
  // Whether a listing is answered, and by which node: the one whose read count rose.
  auto listedBy = [&](RedisProcess& node) {
    long before = rankReads(node.port());
    std::optional<TopTen> listing = topTen(store, 0, "a");
    return listing && listing->own && listing->own->record == 5 && rankReads(node.port()) > before;
  };
  RedisProcess& primary = cluster.node(0);
  RedisProcess& replica = cluster.node(1);
  EXPECT_TRUE(within(2, [&] { return listedBy(replica); })) << "a replica in step was never read";

  replica.pause();
  EXPECT_TRUE(within(2, [&] { return listedBy(primary); })) << "a hung replica kept listings from the primary";
  replica.resume();
  EXPECT_TRUE(within(2, [&] { return listedBy(replica); })) << "the replica was not read again once in step";

  primary.kill();
  EXPECT_FALSE(submitRecord(store, {"a", "ana", 0, 6}));
  EXPECT_TRUE(listedBy(replica)) << "the surviving replica did not answer a listing";
  EXPECT_NE(cluster.primaryIndex(), 1) << "the Sentinels promoted it already: the listing did not outlive the primary";
}

// A replica that answers but has stopped applying the primary's stream (its writes paused, so it still
// serves reads and INFO) is read for at most the staleness allowed: once it holds less than the primary
// had that long ago, listings come from the primary, and from the replica again once it catches up.
TEST(RedisStore, ListingsLeaveAReplicaThatFellBehindTheStalenessAllowed) {
  SentinelCluster cluster;
  if (!cluster.running()) GTEST_SKIP() << "redis-server could not start a primary, a replica and three Sentinels";
  std::vector<RedisEndpoint> sentinels;
  ASSERT_TRUE(parseEndpointList(cluster.sentinelList(), sentinels));
  constexpr double kMaxStale = 1;
  RedisStore store("", 0, "s:", 0, 0.25);
  store.followSentinels(sentinels, SentinelCluster::kMaster);
  store.readFromReplicas(kMaxStale);
  std::string error;
  ASSERT_TRUE(store.connect(error)) << error;
  RedisProcess& replica = cluster.node(1);
  auto replicaRecord = [&] {
    std::string packed = redisCommand(replica.port(), {"ZSCORE", "s:rank:0", "a"}, 0.2);
    return packed.empty() ? -1L : static_cast<long>(std::stod(packed) / 4294967296.0);
  };
  auto listed = [&] {
    std::optional<TopTen> listing = topTen(store, 0, "a");
    return listing && listing->own ? static_cast<long>(listing->own->record) : -1L;
  };
  ASSERT_TRUE(submitRecord(store, {"a", "ana", 0, 5}));
  ASSERT_TRUE(within(3, [&] { return replicaRecord() == 5; })) << "the replica never had the first write";

  ASSERT_EQ(redisCommand(replica.port(), {"CLIENT", "PAUSE", "8000", "WRITE"}), "OK");
  ASSERT_TRUE(submitRecord(store, {"a", "ana", 0, 9}));
  const auto written = Clock::now();
  // The probe's round (a quarter of a second) twice over, past the staleness allowed.
  std::this_thread::sleep_for(std::chrono::duration<double>(kMaxStale + 0.75));
  ASSERT_EQ(replicaRecord(), 5) << "the replica caught up: it never fell behind";
  while (secondsSince(written) < kMaxStale + 2.5) {
    ASSERT_EQ(listed(), 9) << "listed from a replica lacking a write made " << secondsSince(written) << " s before";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(replicaRecord(), 5) << "the replica caught up before the last listing";

  ASSERT_EQ(redisCommand(replica.port(), {"CLIENT", "UNPAUSE"}), "OK");
  EXPECT_TRUE(within(2, [&] {
    long before = rankReads(replica.port());
    return listed() == 9 && rankReads(replica.port()) > before;
  })) << "the replica was not read again once it caught up";
}

// The primary is named one way, the Sentinel flags go together, and writes wait for a replica by
// default only when there are Sentinels to find one.
TEST(RedisOptions, SentinelFlagsAndTheReplicasWritesWaitFor) {
  const std::string sentinels = "127.0.0.1:26379,[::1]:26380";
  struct Case {
    std::vector<std::string> args;
    bool accepted;
    int minReplicas;
  } cases[] = {
      {{"--redis", "127.0.0.1:6379"}, true, 0},
      {{"--redis-sentinel", sentinels, "--redis-master", "quobs"}, true, 1},
      {{"--redis-sentinel", sentinels, "--redis-master", "quobs", "--redis-min-replicas", "0"}, true, 0},
      {{"--redis", "127.0.0.1:6379", "--redis-min-replicas", "2"}, true, 2},
      {{"--redis-sentinel", sentinels, "--redis-master", "quobs", "--redis-read-replicas", "5"}, true, 1},
      {{"--redis", "127.0.0.1:6379", "--redis-sentinel", sentinels, "--redis-master", "quobs"}, false, 0},
      {{"--redis-sentinel", sentinels}, false, 0},
      {{"--redis-master", "quobs"}, false, 0},
      {{"--redis-sentinel", "127.0.0.1", "--redis-master", "quobs"}, false, 0},
      {{"--redis-sentinel", "127.0.0.1:26379,", "--redis-master", "quobs"}, false, 0},
      {{"--redis-sentinel", sentinels, "--redis-master", "quobs", "--redis-min-replicas", "-1"}, false, 0},
      {{"--redis", "127.0.0.1:6379", "--redis-read-replicas", "5"}, false, 0},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    std::string error;
    std::optional<Options> options = parseOptions(c.args, error);
    ASSERT_EQ(options.has_value(), c.accepted) << error;
    if (options) {
      EXPECT_EQ(options->redisMinReplicas, c.minReplicas);
    }
  }
}

}  // namespace
}  // namespace rankd::test
