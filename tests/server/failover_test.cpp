// quobs-rankd instances on a replicated Redis under Sentinel: the primary is killed mid-load, then the
// new primary hangs, and nothing acknowledged is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "failover_load.h"
#include "rankd_program.h"
#include "sentinel_cluster.h"

namespace rankd::test {
namespace {

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(RankdFailover, AKilledThenAHungPrimaryLosesNoAcknowledgedWrite) {
  SentinelCluster cluster;
  if (!cluster.running()) GTEST_SKIP() << "redis-server could not start a primary, a replica and three Sentinels";
  TempDir dir;
  std::vector<std::unique_ptr<Program>> instances;
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < 3; ++i) {
    instances.push_back(std::make_unique<Program>(
        dir.path() + "/unused.db",
        std::vector<std::string>{"--quiet", "--workers", "2", "--redis-sentinel", cluster.sentinelList(),
                                 "--redis-master", SentinelCluster::kMaster}));
    ASSERT_NE(instances.back()->port(), 0) << "instance " << i << " did not start";
    ports.push_back(instances.back()->port());
  }
  FailoverLoad load(ports, 1000, 12);
  load.start();
  sleepFor(1.5);

  // A crash: the Sentinels promote the replica. The dead node comes back only once they have (it keeps
  // no data, and a node that returned as a primary before the failover would wipe its replica), as a
  // replica of the new primary.
  std::printf("%.2f s: primary killed\n", load.elapsed());
  cluster.node(0).kill();
  ASSERT_TRUE(cluster.waitForPrimary(1, 15)) << "the Sentinels did not promote the replica";
  std::printf("%.2f s: replica promoted\n", load.elapsed());
  ASSERT_TRUE(cluster.restartAsReplica(0));
  ASSERT_TRUE(cluster.waitForReplicaInStep(0, 10));
  std::printf("%.2f s: former primary back as a replica in step\n", load.elapsed());
  sleepFor(1.5);

  // A hang: the new primary stops answering for longer than the Sentinels wait, then runs again.
  std::printf("%.2f s: new primary stopped\n", load.elapsed());
  cluster.node(1).pause();
  sleepFor(3);
  cluster.node(1).resume();
  std::printf("%.2f s: it runs again\n", load.elapsed());
  ASSERT_TRUE(cluster.waitForPrimary(0, 15)) << "the Sentinels did not fail over from the hung primary";
  std::printf("%.2f s: the Sentinels name the first node again\n", load.elapsed());
  // The Sentinels turn a primary that comes back into a replica only once it has been back for 8 s.
  ASSERT_TRUE(cluster.waitForReplicaInStep(1, 20));
  std::printf("%.2f s: the hung node is a replica in step\n", load.elapsed());
  sleepFor(1.5);
  LoadReport report = load.stop();

  std::printf("%.1f s: %llu writes acknowledged, %llu refused; %llu listings answered, %llu refused; "
              "longest without a write %.2f s (from %.2f s), without a listing %.2f s\n",
              report.seconds, static_cast<unsigned long long>(report.writesAcknowledged),
              static_cast<unsigned long long>(report.writesRefused),
              static_cast<unsigned long long>(report.listingsAnswered),
              static_cast<unsigned long long>(report.listingsRefused), report.longestWithoutWrite,
              report.longestWithoutWriteFrom, report.longestWithoutListing);
  std::printf("acknowledged writes, answered listings each half second:");
  for (std::size_t i = 0; i < report.writesByHalfSecond.size(); ++i) {
    std::printf(" %llu/%llu", static_cast<unsigned long long>(report.writesByHalfSecond[i]),
                static_cast<unsigned long long>(report.listingsByHalfSecond[i]));
  }
  std::printf("\n");
  EXPECT_GT(report.writesAcknowledged, 1000u);
  std::vector<std::string> lost = load.lostAcknowledgedWrites();
  EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged writes lost, the first: " << lost.front();
  ASSERT_TRUE(load.resubmitUnacknowledged(10)) << "the cluster took no writes after the failovers";
  std::vector<std::string> differences = load.differencesFromModel();
  EXPECT_TRUE(differences.empty()) << differences.size() << " listings differ from the model, the first: "
                                   << differences.front();
}

}  // namespace
}  // namespace rankd::test
