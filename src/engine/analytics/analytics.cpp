/*
 * Appends timestamped session and event lines to a log file and keeps recent event names in
 * memory. start() writes the session line once, and logEvent() stores the name before it writes.
 * Both go through write(), which turns file errors into a single message per run of failures, so
 * callers never see an error from the file.
 */
#include "engine/analytics/analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "engine/files/file_io.h"

namespace engine {

namespace {

std::string utcStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same reading of the clock as the seconds, so the two parts agree.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return text;
}

// One event per line, whatever the name holds.
std::string oneLine(std::string text) {
  // Tabs stay, since the name is the last field of its line and cannot shift the others.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

Analytics::Analytics(std::filesystem::path documentsDir, std::function<void(std::string_view)> log)
    : file_(std::move(documentsDir) / kFile), log_(std::move(log)) {}

void Analytics::start(const std::string& key) {
  if (started_) {
    if (log_) log_("analytics: already started; second start ignored");
    else std::cerr << "analytics: already started; second start ignored\n";
    return;
  }
  started_ = true;
  write(utcStamp() + "\tsession\tkey " + key.substr(0, 4) + "...");
}

void Analytics::logEvent(const std::string& name) {
  if (!started_) {
    const std::string line = "analytics: event before start: " + name;
    if (log_) log_(line);
    else std::cerr << line << '\n';
  }
  // Memory gets the name unchanged; only the copy for the file passes through oneLine.
  events_.add(name);
  write(utcStamp() + "\tevent\t" + oneLine(name));
}

void Analytics::write(const std::string& line) {
  std::error_code ec;
  // The error code is not examined because a missing directory makes the append below fail, and
  // that is reported.
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::string error;
  if (appendLine(file_, line, &error)) {
    writeFailed_ = false;
    return;
  }
  // One line per outage, not one per event.
  if (!writeFailed_) {
    const std::string text = "analytics: " + error;
    if (log_) log_(text);
    else std::cerr << text << '\n';
  }
  writeFailed_ = true;
}

}  // namespace engine
