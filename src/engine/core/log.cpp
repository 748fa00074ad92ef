/*
 * Sends each line to stderr or to the innermost living LogCapture; captures form a stack through
 * previous_, so they must be destroyed in reverse order of creation.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

namespace {
LogCapture* capture = nullptr;
}

void logLine(std::string_view text) {
  if (capture) {
    capture->lines_.emplace_back(text);
    return;
  }
  // The explicit length is needed because a string_view need not end in a null byte.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

LogCapture::LogCapture() : previous_(capture) { capture = this; }
LogCapture::~LogCapture() { capture = previous_; }

bool LogCapture::contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l == text) return true;
  return false;
}

}  // namespace engine
