#include "server/log.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

#include "server/messages.h"

namespace rankd {

namespace {

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  auto c = static_cast<unsigned char>(text[at]);
  std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  return isValidUtf8(text.substr(at, length)) ? length : 0;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t i = 0; i < value.size();) {
    auto c = static_cast<unsigned char>(value[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (std::size_t length = c >= 0x80 ? utf8SequenceLength(value, i) : 0) {
      out.append(value.substr(i, length));
      i += length;
    } else {
      // Controls and stray bytes: escaped, so a hostile value can neither end the line nor make it
      // invalid JSON.
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
      ++i;
    }
  }
  out.push_back('"');
}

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
  appendJsonString(line, message);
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
