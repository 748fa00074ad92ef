#include "engine/core/emscripten_gaps.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace std {

// As the standard's: no leading space or '+', no "0x" (general and fixed forms), the longest
// number at the start; out of range leaves value alone. strtod in Emscripten's C locale reads the
// same digits.
from_chars_result from_chars(const char* first, const char* last, double& value, chars_format format) {
  const string text(first, last);
  const char* s = text.c_str();
  const char* digits = s + (s[0] == '-' ? 1 : 0);
  if (text.empty() || *digits == '+' || isspace(static_cast<unsigned char>(*digits)) ||
      isspace(static_cast<unsigned char>(s[0])) || s[0] == '+')
    return {first, errc::invalid_argument};
  string limited;
  if (format != chars_format::hex && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    // "0x1p3" is the number 0 followed by "x1p3".
    limited.assign(s, digits + 1);
    s = limited.c_str();
  }
  errno = 0;
  char* end = nullptr;
  const double parsed = strtod(s, &end);
  if (end == s) return {first, errc::invalid_argument};
  const char* ptr = first + (end - s);
  if (errno == ERANGE) return {ptr, errc::result_out_of_range};
  value = parsed;
  return {ptr, errc{}};
}

}  // namespace std
