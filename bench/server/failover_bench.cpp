// rankd_failover_bench: the failover run at a benchmark's size: three quobs-rankd instances on a primary,
// one or more replicas and three Sentinels of its own, a load from many devices, the primary killed, then the new
// one hung; prints the timeline, the stretches without writes or listings and the checks against the
// acknowledged writes. Exits 1 when an acknowledged write was lost or a listing differs from the model.
// usage: rankd_failover_bench [devices] [client threads] [seconds before, after each step] [hang seconds]
//        [replicas]
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "failover_scenario.h"
#include "rankd_program.h"

int main(int argc, char** argv) {
  using namespace rankd::test;
  FailoverScenario scenario;
  scenario.devices = argc > 1 ? std::atoi(argv[1]) : 3000;
  scenario.threads = argc > 2 ? std::atoi(argv[2]) : 24;
  scenario.before = scenario.after = argc > 3 ? std::atof(argv[3]) : 5;
  scenario.hang = argc > 4 ? std::atof(argv[4]) : 5;
  const int replicas = argc > 5 ? std::atoi(argv[5]) : 1;
  if (scenario.devices < scenario.threads || scenario.threads < 1 || replicas < 1) {
    std::fprintf(stderr, "rankd_failover_bench: needs at least as many devices as threads, and a replica\n");
    return 2;
  }
  SentinelCluster cluster(replicas);
  if (!cluster.running()) {
    std::fprintf(stderr, "rankd_failover_bench: could not start the primary, the replicas and three Sentinels\n");
    return 1;
  }
  TempDir dir;
  std::vector<std::unique_ptr<Program>> instances;
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < 3; ++i) {
    instances.push_back(std::make_unique<Program>(
        dir.path() + "/unused.db",
        instanceFlags(cluster)));
    if (instances.back()->port() == 0) {
      std::fprintf(stderr, "rankd_failover_bench: instance %d did not start\n", i);
      return 1;
    }
    ports.push_back(instances.back()->port());
  }
  std::printf("%d devices, %d client threads, 3 instances round-robin, %d replica(s)\n", scenario.devices,
              scenario.threads, replicas);
  FailoverOutcome outcome = runFailover(cluster, ports, scenario);
  std::printf("%s", outcome.text().c_str());
  for (std::size_t i = 0; i < outcome.lost.size() && i < 5; ++i) std::printf("lost: %s\n", outcome.lost[i].c_str());
  for (std::size_t i = 0; i < outcome.differences.size() && i < 5; ++i) {
    std::printf("differs: %s\n", outcome.differences[i].c_str());
  }
  return outcome.failed.empty() && outcome.lost.empty() && outcome.resubmitted && outcome.differences.empty() ? 0 : 1;
}
