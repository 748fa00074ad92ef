#pragma once
// The characters the ranking service refuses in the text a client sends (nicknames, device ids, model
// strings, countries). Header only, so the game applies the same rule to what a player types.

#include <cstddef>
#include <string>
#include <string_view>

namespace rankd {

/// Controls (Unicode category Cc, C1 included), format characters (Cf: the bidirectional controls,
/// the zero-width space, joiners and word joiner, the byte-order mark, the soft hyphen, the tag
/// characters and the rest) and the line and paragraph separators. Each either reorders or breaks
/// the text shown around it or shows nothing at all, so with it one player could pass for another.
constexpr bool isRefusedCharacter(char32_t code) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  // Category Cf as of Unicode 15.1, the whole tag block, and U+2028, U+2029.
  constexpr Range kRefused[] = {
      {0x0000, 0x001f},   {0x007f, 0x009f},   {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},
      {0x06dd, 0x06dd},   {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x180e, 0x180e},
      {0x200b, 0x200f},   {0x2028, 0x202e},   {0x2060, 0x2064},   {0x2066, 0x206f},   {0xfeff, 0xfeff},
      {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f}, {0x1bca0, 0x1bca3},
      {0x1d173, 0x1d17a}, {0xe0000, 0xe007f},
  };
  for (const Range& range : kRefused) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

/// The length in bytes of the character of well-formed UTF-8 that starts at `text[at]`, and its code.
constexpr std::size_t utf8CharacterAt(std::string_view text, std::size_t at, char32_t& code) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
  code = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3f);
  }
  return length;
}

/// Whether well-formed UTF-8 `text` holds a refused character.
constexpr bool holdsRefusedCharacter(std::string_view text) {
  char32_t code = 0;
  for (std::size_t i = 0; i < text.size();) {
    i += utf8CharacterAt(text, i, code);
    if (isRefusedCharacter(code)) return true;
  }
  return false;
}

/// Well-formed UTF-8 `text` with its refused characters left out.
inline std::string withoutRefusedCharacters(std::string_view text) {
  std::string kept;
  char32_t code = 0;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    length = utf8CharacterAt(text, i, code);
    if (!isRefusedCharacter(code)) kept.append(text.substr(i, length));
  }
  return kept;
}

}  // namespace rankd
