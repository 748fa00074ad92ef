// The gift box's rules: the prize each box tier draws, the card's text and what a prize pays.

#include "game/rules/premio_caja.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quobs {
namespace {

// The range is inclusive at both ends: {1, 8} holds eight prize numbers.
struct DrawCase {
  int unlocked;
  PrizeRange range;
};

TEST(DrawPrize, StaysInTheTiersRangeAndReachesEveryNumberOfIt) {
  // The inputs sit on both sides of each tier change: 14 still draws from 1 to 8 and 15 already
  // from 9 to 14, and likewise at 19/20, 24/25 and 29/30. 40 checks that the last tier goes on
  // past 30.
  const std::vector<DrawCase> cases = {{0, {1, 8}},    {14, {1, 8}},   {15, {9, 14}},  {19, {9, 14}},
                                       {20, {15, 21}}, {24, {15, 21}}, {25, {22, 28}}, {29, {22, 28}},
                                       {30, {29, 35}}, {40, {29, 35}}};
  for (const DrawCase& c : cases) {
    // A fixed seed for each case makes a failure repeat on the next run.
    SeededRandom random(static_cast<std::uint32_t>(1000 + c.unlocked));
    std::set<int> seen;
    for (int n = 0; n < 2000; ++n) {
      const int drawn = drawPrize(c.unlocked, random);
      // An ASSERT leaves the test at the first number out of range, so the size check below only
      // ever counts numbers inside it.
      ASSERT_GE(drawn, c.range.first) << c.unlocked << " unlocked";
      ASSERT_LE(drawn, c.range.last) << c.unlocked << " unlocked";
      seen.insert(drawn);
    }
    // With every draw known to be in range, the count of distinct numbers is enough to prove full
    // coverage: {9, 14} needs 14 - 9 + 1 = 6.
    EXPECT_EQ(static_cast<int>(seen.size()), c.range.last - c.range.first + 1) << c.unlocked << " unlocked";
  }
}

TEST(DrawPrize, ReplaysFromTheSeed) {
  SeededRandom a(7);
  SeededRandom b(7);
  std::vector<int> first;
  std::vector<int> second;
  for (int n = 0; n < 30; ++n) {
    // The draws from the two sources alternate, so the lists agree only if each sequence depends
    // on its own source and not on calls made to the other.
    first.push_back(drawPrize(22, a));
    second.push_back(drawPrize(22, b));
  }
  EXPECT_EQ(first, second);
}

TEST(PrizeKind, OnlyTheFiveWordsPay) {
  EXPECT_EQ(prizeKind("quobs"), PrizeKind::quobs);
  EXPECT_EQ(prizeKind("atomize"), PrizeKind::atomize);
  EXPECT_EQ(prizeKind("mixed"), PrizeKind::mixed);
  EXPECT_EQ(prizeKind("clone"), PrizeKind::clone);
  EXPECT_EQ(prizeKind("modo"), PrizeKind::modo);
  // The match is exact: a capital letter is enough to pay nothing, and so is a power-up's name
  // that is not among the five words.
  for (const char* other : {"", "Quobs", "desactive", "bonus"}) EXPECT_EQ(prizeKind(other), PrizeKind::nothing) << other;
}

struct TextCase {
  const char* name;
  PrizeKind kind;
  int modo;
  const char* shown;
};

TEST(PrizeText, AMixedPrizeTakesTheModesPowerUpAndABonusTakesItsWord) {
  // The first two suffixes are chosen by modo 0 and 1, the third by a modo prize. Spacing belongs
  // to the data: "+1 " ends in a space, while " EXTRA" starts with one.
  const PrizeSuffixes suffixes{"Defuse", "Mix", " EXTRA"};
  const std::vector<TextCase> cases = {{"+1 ", PrizeKind::mixed, 0, "+1 Defuse"},
                                       {"+1 ", PrizeKind::mixed, 1, "+1 Mix"},
                                       {"+5", PrizeKind::modo, 0, "+5 EXTRA"},
                                       {"+5", PrizeKind::modo, 1, "+5 EXTRA"},
                                       {"500 QUOBS", PrizeKind::quobs, 1, "500 QUOBS"},
                                       {"+2 Atom", PrizeKind::atomize, 0, "+2 Atom"},
                                       {"Surprise", PrizeKind::nothing, 0, "Surprise"}};
  for (const TextCase& c : cases) EXPECT_EQ(prizeText(c.name, c.kind, c.modo, suffixes), c.shown) << c.name;
}

struct PayCase {
  PrizeKind kind;
  std::int64_t premio;
  PrizeStock after;
};

TEST(PayPrize, AddsToItsOwnColumnAndABonusReplacesThePendingOne) {
  // All five amounts differ, so a payment into the wrong column cannot pass. A modo prize of 5
  // turns the pending 8 into 5, not 13.
  const PrizeStock before{1000, 2, 3, 4, 8};
  const std::vector<PayCase> cases = {{PrizeKind::quobs, 500, {1500, 2, 3, 4, 8}},
                                      {PrizeKind::atomize, 5, {1000, 7, 3, 4, 8}},
                                      {PrizeKind::mixed, 2, {1000, 2, 5, 4, 8}},
                                      {PrizeKind::clone, 1, {1000, 2, 3, 5, 8}},
                                      {PrizeKind::modo, 5, {1000, 2, 3, 4, 5}},
                                      {PrizeKind::nothing, 900, before}};
  for (const PayCase& c : cases) {
    EXPECT_EQ(payPrize(before, c.kind, c.premio), c.after) << static_cast<int>(c.kind);
  }
}

}  // namespace
}  // namespace quobs
