#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Writes one line to the console log (stderr), or to the capture in place.
void logLine(std::string_view text);

/// While alive, logLine() appends to lines() instead of stderr (tests look for exact log lines).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  /// Lines logged since this capture began.
  const std::vector<std::string>& lines() const { return lines_; }
  /// True when some line equals text exactly.
  bool contains(std::string_view text) const;

 private:
  friend void logLine(std::string_view text);
  std::vector<std::string> lines_;
  LogCapture* previous_ = nullptr;
};

}  // namespace engine
