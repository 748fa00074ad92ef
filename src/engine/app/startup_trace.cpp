#include "engine/app/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

double clockMs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

StartupTrace StartupTrace::fromEnvironment() {
  const char* v = std::getenv("QUOBS_TRACE_STARTUP");
  return StartupTrace(v && std::strcmp(v, "1") == 0);
}

void StartupTrace::mark(std::string_view what, double frameMs) {
  if (!enabled_ || !seen_.emplace(what).second) return;
  char frame[32] = "";
  if (frameMs >= 0) std::snprintf(frame, sizeof frame, " frame_ms=%.2f", frameMs);
  std::fprintf(stderr, "startup-trace %.*s ms=%.1f mono=%.3f rss_kb=%ld%s\n", static_cast<int>(what.size()),
               what.data(), msSinceProcessStart(), clockMs(CLOCK_MONOTONIC), residentKb(), frame);
  std::fflush(stderr);
}

double msSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks and parentheses: fields are counted after its last ')'.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // starttime is field 22 of the line; field 3 (state) is the first after the name.
  for (int n = 3; n < 22 && fields >> field; ++n) {
  }
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return -1;
  const long hz = sysconf(_SC_CLK_TCK);
  if (hz <= 0) return -1;
  // starttime counts from boot, suspended time included, like CLOCK_BOOTTIME.
  return clockMs(CLOCK_BOOTTIME) - static_cast<double>(ticks) * 1000.0 / static_cast<double>(hz);
}

long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace engine
