#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace rankd {

/// The current UTC time as "2026-12-24T01:02:03.456Z".
std::string utcTimestamp();

/// Writes one JSON line `{"ts":...,"msg":...}` (plus `"repeated":N` when N > 0) to stderr in one write.
void logMessage(std::string_view message, std::uint64_t repeated = 0);

/// A log line that repeats under a fault (every accept, every store call) written at most once a second,
/// with the number of times it happened since the line before. Safe from several threads.
class ThrottledLog {
 public:
  /// Counts one occurrence of `message` and logs it when the last line is at least a second old.
  void report(std::string_view message);

 private:
  std::mutex mutex_;
  double lastLine_ = -1e9;
  std::uint64_t suppressed_ = 0;
};

}  // namespace rankd
