#pragma once
// Emscripten 3.1.6 lacks a few pieces the code uses: its libc++ (13) std::from_chars for doubles
// and std::make_unique_for_overwrite, its malloc.h the declaration of malloc_trim (its allocator has
// the function). The browser build includes this header in every file, adding them with the
// standard's rules, so the same code builds there; other builds never see it.

#include <charconv>
#include <memory>
#include <type_traits>

#include <stddef.h>

#ifdef __EMSCRIPTEN__
extern "C" int malloc_trim(size_t pad);
#endif

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format = chars_format::general);

template <class T>
enable_if_t<!is_array_v<T>, unique_ptr<T>> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}

template <class T>
enable_if_t<is_unbounded_array_v<T>, unique_ptr<T>> make_unique_for_overwrite(size_t n) {
  return unique_ptr<T>(new remove_extent_t<T>[n]);
}

}  // namespace std
#endif
