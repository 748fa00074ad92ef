/*
 * Formats log messages as one-line JSON objects and sends them to stderr. A throttled report
 * decides and resets its counter under the mutex but formats and writes after releasing it, so a
 * slow stderr does not hold up threads that only need to count.
 */
#include "server/log.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

#include "server/json_writer.h"

namespace rankd {

namespace {

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string utcTimestamp() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char stamp[40];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03ldZ", now.tv_nsec / 1000000);
  return stamp;
}

void logMessage(std::string_view message, std::uint64_t repeated) {
  std::string line = "{\"ts\":\"" + utcTimestamp() + "\",\"msg\":";
  writeJsonString(line, message);
  if (repeated > 0) line += ",\"repeated\":" + std::to_string(repeated);
  line += "}\n";
  // One write per line, so lines of different threads never interleave.
  [[maybe_unused]] ssize_t n = write(2, line.data(), line.size());
}

void ThrottledLog::report(std::string_view message) {
  double now = monotonicSeconds();
  std::uint64_t repeated = 0;
  {
    std::lock_guard lock(mutex_);
    // The initial -1e9 lets the first report through. Reports at 0 s, 0.3 s, 0.6 s and 1.2 s give
    // two lines, the second with repeated 2.
    if (now - lastLine_ < 1) {
      ++suppressed_;
      return;
    }
    lastLine_ = now;
    repeated = suppressed_;
    suppressed_ = 0;
  }
  logMessage(message, repeated);
}

}  // namespace rankd
