#pragma once
// The analytics service: started once with a key, then given named events. Each event is
// appended, with its time, as one line to a file in the documents directory, and kept in memory
// for the `events` automation command. The key itself never reaches the file: only its first
// four characters, enough to tell the two keys apart.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/recent_log.h"

namespace engine {

/// The analytics service; one per app.
class Analytics {
 public:
  /// Name of the events file in the documents directory.
  static constexpr const char* kFile = "analytics.log";

  /// Events go to <documentsDir>/analytics.log; problems to `log` (stderr when empty).
  explicit Analytics(std::filesystem::path documentsDir,
                     std::function<void(std::string_view)> log = {});

  /// Starts a session with `key` (writes a session line). A second start is ignored and logged.
  void start(const std::string& key);
  /// True once started.
  bool started() const { return started_; }
  /// Records one event: its name exactly (line breaks become blanks in the file only). Events
  /// given before start() are kept too, with a log line.
  void logEvent(const std::string& name);
  /// Most events kept in memory for `events` (the file keeps them all).
  static constexpr std::size_t kKeptEvents = 1000;
  /// The last kKeptEvents event names, oldest first.
  const std::vector<std::string>& events() const { return events_.entries(); }
  /// The events file.
  const std::filesystem::path& file() const { return file_; }

 private:
  void write(const std::string& line);

  std::filesystem::path file_;
  std::function<void(std::string_view)> log_;
  bool started_ = false;
  bool writeFailed_ = false;
  RecentLog<std::string> events_{kKeptEvents};
};

}  // namespace engine
