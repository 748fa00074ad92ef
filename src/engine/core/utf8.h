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

/// The character that starts at s[i] (i < s.size()) and its length in bytes; a byte that starts no
/// well-formed sequence reads as U+FFFD of length 1.
char32_t decodeUtf8At(std::string_view s, std::size_t i, std::size_t& length);

}  // namespace engine
