// quobs-rankd instances on a replicated Redis under Sentinel: the primary is killed mid-load, then the
// new primary hangs, and nothing acknowledged is lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "failover_scenario.h"
#include "rankd_program.h"

namespace rankd::test {
namespace {

TEST(RankdFailover, AKilledThenAHungPrimaryLosesNoAcknowledgedWrite) {
  SentinelCluster cluster;
  if (!cluster.running()) GTEST_SKIP() << "redis-server could not start a primary, a replica and three Sentinels";
  TempDir dir;
  std::vector<std::unique_ptr<Program>> instances;
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < 3; ++i) {
    instances.push_back(std::make_unique<Program>(
        dir.path() + "/unused.db",
        instanceFlags(cluster)));
    ASSERT_NE(instances.back()->port(), 0) << "instance " << i << " did not start";
    ports.push_back(instances.back()->port());
  }
  FailoverOutcome outcome = runFailover(cluster, ports, FailoverScenario{});
  std::printf("%s", outcome.text().c_str());
  ASSERT_EQ(outcome.failed, "");
  EXPECT_GT(outcome.load.writesAcknowledged, 1000u);
  EXPECT_TRUE(outcome.lost.empty()) << outcome.lost.size() << " acknowledged writes lost, the first: "
                                    << outcome.lost.front();
  ASSERT_TRUE(outcome.resubmitted) << "the cluster took no writes after the failovers";
  EXPECT_TRUE(outcome.differences.empty()) << outcome.differences.size()
                                           << " listings differ from the model, the first: "
                                           << outcome.differences.front();
}

}  // namespace
}  // namespace rankd::test
