#pragma once
// The nickname's rules, shared by the nickname screen and the settings: plain functions over text.

#include <cstddef>
#include <string>
#include <string_view>

namespace quobs {

/// The most bytes of UTF-8 a nickname holds (the ranking service refuses more).
inline constexpr std::size_t kNickMaxBytes = 12;

/// text (UTF-8) cut to its first kNickMaxBytes bytes; a character the cut would split is dropped whole.
std::string cutNick(std::string_view text);

/// text (UTF-8) without the characters the ranking service refuses in a nickname (controls and
/// invisible characters), cut to kNickMaxBytes: what the field keeps of what is typed.
std::string keptNick(std::string_view text);

/// The nickname an ended edit leaves: the kept text, or stored when nothing is kept (spaces count as text).
std::string settledNick(std::string_view text, std::string_view stored);

}  // namespace quobs
