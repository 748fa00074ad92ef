/*
 * Cuts a descriptor's byte stream into lines, waiting in poll() for input or the SIGTERM pipe.
 * Bytes after a newline stay buffered, so one read can serve several calls.
 */
#include "engine/app/command_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/app/terminate_signal.h"

namespace engine {

std::optional<std::string> CommandInput::next() {
  // The flag is tested before the buffer, so buffered lines are not handed out after SIGTERM.
  while (!terminate_signal::requested()) {
    if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    if (ended_) {
      if (buffer_.empty()) return std::nullopt;
      // A last line without its newline still counts.
      return std::exchange(buffer_, std::string());
    }
    pollfd waits[2] = {{fd_, POLLIN, 0}, {terminate_signal::wakeFd(), POLLIN, 0}};
    const int ready = ::poll(waits, waits[1].fd >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // Only the pipe woke the wait; read() could block here, so the loop retests the flag.
    if (waits[0].revents == 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) ended_ = true;
    else buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

}  // namespace engine
