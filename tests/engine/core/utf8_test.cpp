#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct Utf8Case {
  const char* name;
  std::string text;
  bool valid;
};

const Utf8Case kTexts[] = {
    {"ASCII", "Mr Hat", true},
    {"two, three and four bytes", "\xC3\xB1\xE4\xB8\xAD\xF0\x9F\x8E\xA9", true},  // ñ 中 🎩
    {"empty", "", true},
    {"stray continuation byte", "a\x80", false},
    {"cut-off sequence", "\xE4\xB8", false},
    {"overlong slash", "\xC0\xAF", false},
    {"UTF-16 surrogate", "\xED\xA0\x80", false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"lead byte 0xFF", "\xFF", false},
};

TEST(Utf8, ValidOnlyForWellFormedText) {
  for (const auto& c : kTexts) EXPECT_EQ(validUtf8(c.text), c.valid) << c.name;
}

struct PrefixCase {
  std::string text;
  std::size_t max, expected;
};

TEST(Utf8, PrefixEndsBetweenCharacters) {
  const PrefixCase cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a\xC3\xB1", 2, 1},          // the limit falls inside ñ
      {"a\xC3\xB1", 3, 3},
      {"\xF0\x9F\x8E\xA9", 3, 0},   // a four-byte character does not fit in three
      {"", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8Prefix(c.text, c.max), c.expected) << c.text << " / " << c.max;
}

}  // namespace
}  // namespace engine
