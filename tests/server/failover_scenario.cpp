#include "failover_scenario.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace rankd::test {

namespace {

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

}  // namespace

std::vector<std::string> instanceFlags(const SentinelCluster& cluster) {
  return {"--quiet", "--workers", "2", "--redis-sentinel", cluster.sentinelList(), "--redis-master",
          SentinelCluster::kMaster, "--redis-read-replicas", "5"};
}

FailoverOutcome runFailover(SentinelCluster& cluster, const std::vector<std::uint16_t>& ports,
                            const FailoverScenario& scenario) {
  FailoverOutcome outcome;
  FailoverLoad load(ports, scenario.devices, scenario.threads);
  load.start();
  auto step = [&](const std::string& what) { outcome.timeline.emplace_back(load.elapsed(), what); };
  auto fail = [&](const std::string& what) {
    outcome.failed = what;
    outcome.load = load.stop();
    return outcome;
  };
  sleepFor(scenario.before);

  // A crash: the Sentinels promote a replica. The dead node comes back only once they have (it keeps
  // no data, and a node that returned as a primary before the failover would wipe its replica), as a
  // replica of the new primary.
  step("primary killed (SIGKILL)");
  cluster.node(0).kill();
  const int promoted = cluster.waitForPrimaryOtherThan(0, 15);
  if (promoted < 0) return fail("the Sentinels did not promote a replica");
  step("the Sentinels name a replica as primary");
  if (!cluster.restartAsReplica(0)) return fail("the killed node did not start again");
  if (!cluster.waitForReplicaInStep(0, 10)) return fail("the killed node did not catch up as a replica");
  step("the killed node is back as a replica in step");
  sleepFor(scenario.after);

  // A hang: the new primary stops answering for longer than the Sentinels wait, then runs again.
  step("new primary stopped (SIGSTOP)");
  cluster.node(promoted).pause();
  sleepFor(scenario.hang);
  cluster.node(promoted).resume();
  step("it runs again (SIGCONT)");
  if (cluster.waitForPrimaryOtherThan(promoted, 15) < 0) return fail("the Sentinels did not fail over from the hung primary");
  step("the Sentinels name another node as primary");
  // The Sentinels turn a primary that comes back into a replica only once it has been back for 8 s.
  if (!cluster.waitForReplicaInStep(promoted, 20)) return fail("the hung node did not become a replica in step");
  step("the hung node is a replica in step");
  sleepFor(scenario.after);
  outcome.load = load.stop();

  outcome.lost = load.lostAcknowledgedWrites();
  outcome.resubmitted = load.resubmitUnacknowledged(10);
  if (outcome.resubmitted) outcome.differences = load.differencesFromModel();
  return outcome;
}

std::string FailoverOutcome::text() const {
  std::string out;
  for (const auto& [at, what] : timeline) out += format("%6.2f s  ", at) + what + "\n";
  if (!failed.empty()) out += "failed: " + failed + "\n";
  const LoadReport& r = load;
  out += format("%.1f s of load: ", r.seconds) + std::to_string(r.writesAcknowledged) + " writes acknowledged, " +
         std::to_string(r.writesRefused) + " refused; " + std::to_string(r.listingsAnswered) + " listings answered, " +
         std::to_string(r.listingsRefused) + " refused\n";
  out += format("longest stretch without an acknowledged write %.2f s (from %.2f s), without an answered listing %.2f s\n",
                r.longestWithoutWrite, r.longestWithoutWriteFrom, r.longestWithoutListing);
  out += "acknowledged writes / answered listings each half second:";
  for (std::size_t i = 0; i < r.writesByHalfSecond.size(); ++i) {
    out += " " + std::to_string(r.writesByHalfSecond[i]) + "/" + std::to_string(r.listingsByHalfSecond[i]);
  }
  out += "\nacknowledged writes lost: " + std::to_string(lost.size()) + "\n";
  out += std::string("unacknowledged writes resubmitted until acknowledged: ") + (resubmitted ? "yes" : "no") + "\n";
  out += "listings differing from the model: " + std::to_string(differences.size()) + "\n";
  return out;
}

}  // namespace rankd::test
