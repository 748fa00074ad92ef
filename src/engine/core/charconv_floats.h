#pragma once
// Emscripten 3.1.6's libc++ (13) has std::from_chars for integers only. The browser build includes
// this header in every file, adding the double form with the standard's rules, so the same code
// builds there; other builds never see it.

#include <charconv>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format = chars_format::general);
}  // namespace std
#endif
