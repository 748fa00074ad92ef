#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rankd {

/// Appends `text` to `out` as a JSON string literal: quotes, backslashes and control characters
/// escaped, well-formed UTF-8 copied as it is, and each byte that is not part of a well-formed UTF-8
/// sequence written as U+FFFD, so the answer is valid JSON whatever a stored name holds.
void writeJsonString(std::string& out, std::string_view text);
/// Appends `value` in decimal.
void writeJsonNumber(std::string& out, std::uint64_t value);

}  // namespace rankd
