#pragma once

#include <set>
#include <string>
#include <string_view>

namespace engine {

/// Start-up milestones for outside measurement. When enabled, mark() writes one line to stderr:
///   "startup-trace <what> ms=<since process start> mono=<CLOCK_MONOTONIC ms> rss_kb=<VmRSS> [frame_ms=<ms>]"
/// ms counts from the kernel's start time of the process (10 ms ticks), so dynamic loading counts;
/// mono lets a launcher subtract the time it spawned the process for a finer figure.
class StartupTrace {
 public:
  /// Enabled when the environment variable QUOBS_TRACE_STARTUP is "1".
  static StartupTrace fromEnvironment();
  /// A trace that writes only when enabled.
  explicit StartupTrace(bool enabled) : enabled_(enabled) {}

  bool enabled() const { return enabled_; }
  /// Writes the milestone what (no blanks) the first time that name is marked; later marks of the
  /// same name are ignored, so a per-frame call records only the first frame. A frameMs of 0 or
  /// more is written too ("frame_ms="): how long that frame took to draw and show.
  void mark(std::string_view what, double frameMs = -1);

 private:
  bool enabled_;
  std::set<std::string, std::less<>> seen_;
};

/// Milliseconds since the kernel started this process (from /proc/self/stat); -1 when unknown.
double msSinceProcessStart();
/// Resident set size of this process in kB (VmRSS of /proc/self/status); -1 when unknown.
long residentKb();

}  // namespace engine
