// The seeded source: bounds, coverage and replay.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/rules/random_source.h"

namespace quobs {
namespace {

TEST(SeededRandom, DrawsEveryValueInRangeAndReplaysFromItsSeed) {
  // The pairs include a range across zero and one with a single value, where every draw must be 7.
  for (auto [lo, hi] : std::vector<std::pair<int, int>>{{1, 5}, {-20, 20}, {1, 36}, {7, 7}}) {
    SeededRandom random(42);
    std::map<int, int> seen;
    std::vector<int> first;
    // The widest range has 41 values, so 4000 draws leave ample room to see each one.
    for (int n = 0; n < 4000; ++n) {
      const int value = random.range(lo, hi);
      ASSERT_GE(value, lo);
      ASSERT_LE(value, hi);
      ++seen[value];
      if (n < 50) first.push_back(value);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), hi - lo + 1) << lo << ".." << hi;
    // A fresh source is needed, since the first has already advanced 4000 draws.
    SeededRandom again(42);
    std::vector<int> replay;
    for (int n = 0; n < 50; ++n) replay.push_back(again.range(lo, hi));
    EXPECT_EQ(replay, first);
  }
}

}  // namespace
}  // namespace quobs
