#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failover_load.h"
#include "sentinel_cluster.h"

namespace rankd::test {

/// How long each stretch of the failover run lasts, and its load.
struct FailoverScenario {
  int devices = 1000;
  int threads = 12;
  /// Load before the crash, after each failover, and the hang's length.
  double before = 1.5;
  double after = 1.5;
  double hang = 3;
};

/// What a failover run saw. `failed` names the step that did not happen, when one did not.
struct FailoverOutcome {
  std::string failed;
  /// Each step and when it happened, in seconds after the load started.
  std::vector<std::pair<double, std::string>> timeline;
  LoadReport load;
  std::vector<std::string> lost;
  bool resubmitted = false;
  std::vector<std::string> differences;
  /// The whole run as text, for a log or a benchmark's output.
  std::string text() const;
};

/// The flags of each instance of a failover run: the cluster's Sentinels, listings from a replica up to
/// 5 s stale, two workers.
std::vector<std::string> instanceFlags(const SentinelCluster& cluster);

/// Runs `scenario`'s load through the instances at `ports` (each following `cluster`'s Sentinels):
/// SIGKILL of the primary, its return as a replica once the Sentinels have promoted another node,
/// then a SIGSTOP of the new primary for `hang` seconds; then checks what the instances hold against
/// the acknowledged writes, resubmits what was not acknowledged, and checks every listing against the
/// model.
FailoverOutcome runFailover(SentinelCluster& cluster, const std::vector<std::uint16_t>& ports,
                            const FailoverScenario& scenario);

}  // namespace rankd::test
