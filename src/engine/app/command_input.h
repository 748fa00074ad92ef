#pragma once
// The headless command lines, read straight from a descriptor so that SIGTERM ends the wait.

#include <optional>
#include <string>

namespace engine {

/// Reads lines from `fd` (standard input by default). Not copyable.
class CommandInput {
 public:
  explicit CommandInput(int fd = 0) : fd_(fd) {}

  /// The next line without its newline; nullopt at the end of input, on a read error, or once
  /// SIGTERM arrived (see terminate_signal), even while waiting.
  std::optional<std::string> next();

 private:
  int fd_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace engine
