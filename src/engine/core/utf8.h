#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

/// True when s is well-formed UTF-8: no stray continuation bytes, no cut-off, overlong or surrogate
/// sequences, nothing above U+10FFFF.
bool validUtf8(std::string_view s);

/// Length of the longest prefix of s (well-formed UTF-8) of at most maxBytes that ends between
/// characters.
std::size_t utf8Prefix(std::string_view s, std::size_t maxBytes);

}  // namespace engine
