#include "game/rules/nickname.h"

#include <gtest/gtest.h>

#include <string>

namespace quobs {
namespace {

struct CutCase {
  const char* name;
  std::string typed;
  std::string kept;
};

class CutNick : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutNick, KeepsWholeCharactersWithinTwelveBytes) {
  const CutCase& c = GetParam();
  const std::string kept = cutNick(c.typed);
  EXPECT_EQ(kept, c.kept);
  EXPECT_LE(kept.size(), kNickMaxBytes);
}

// Cyrillic letters take two bytes, Chinese characters three, the emoji four.
INSTANTIATE_TEST_SUITE_P(
    Table, CutNick,
    ::testing::Values(CutCase{"fifteenAscii", "abcdefghijklmno", "abcdefghijkl"},
                      CutCase{"twelveAsciiUntouched", "abcdefghijkl", "abcdefghijkl"},
                      CutCase{"shortUntouched", "Ana", "Ana"},
                      CutCase{"cyrillicKeepsSix", "Александра", "Алекса"},
                      CutCase{"chineseKeepsFour", "我的名字很长", "我的名字"},
                      // 11 ASCII letters, then a two-byte letter that would end on byte 13.
                      CutCase{"splitTwoByteDropped", "abcdefghijkж", "abcdefghijk"},
                      // 10 ASCII letters, then a three-byte character over bytes 11 to 13.
                      CutCase{"splitThreeByteDropped", "abcdefghij我x", "abcdefghij"},
                      // 9 ASCII letters, then a four-byte emoji over bytes 10 to 13.
                      CutCase{"splitFourByteDropped", "abcdefghi\U0001F3A9", "abcdefghi"},
                      CutCase{"fittingMixKept", "ab我жcdef", "ab我жcdef"},
                      CutCase{"onlySpacesCut", std::string(15, ' '), std::string(12, ' ')}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(SettledNick, EmptyGivesTheStoredNicknameBackAndAnythingElseIsCut) {
  EXPECT_EQ(settledNick("", "Quober"), "Quober");
  EXPECT_EQ(settledNick("   ", "Quober"), "   ");
  EXPECT_EQ(settledNick("abcdefghijklmno", "Quober"), "abcdefghijkl");
  EXPECT_EQ(settledNick("我的名字很长", "Quober"), "我的名字");
}

// The ranking service refuses controls and invisible characters in a nickname; the field leaves them
// out as they are typed, so what the player sees is what the service takes.
TEST(SettledNick, LeavesOutWhatTheRankingServiceRefuses) {
  struct Case {
    const char* what;
    std::string typed;
    std::string kept;
  } cases[] = {
      {"zero-width space", "Ana\u200bBel", "AnaBel"},
      {"zero-width joiner between letters", "A\u200dB", "AB"},
      {"word joiner", "A\u2060B", "AB"},
      {"byte-order mark", "\ufeffAna", "Ana"},
      {"tag characters", "Ana\U000E0067\U000E007F", "Ana"},
      {"line and paragraph separators", "A\u2028B\u2029C", "ABC"},
      {"right-to-left override", "Eve\u202eevE", "EveevE"},
      {"a control character", "A\tB\x7f", "AB"},
      {"left out before the cut, so twelve letters still fit", "abcdef\u200bghijkl", "abcdefghijkl"},
      {"accents and emoji are kept", "Zo\u00eb\U0001F3A9", "Zo\u00eb\U0001F3A9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(settledNick(c.typed, "Quober"), c.kept);
  }
  EXPECT_EQ(settledNick("\u200b", "Quober"), "Quober") << "nothing left is like nothing typed";
}

}  // namespace
}  // namespace quobs
