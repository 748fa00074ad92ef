/*
 * Checks that the clock's fixed frames don't depend on how time is fed in, and that the random
 * numbers repeat for a seed and stay in range.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"

namespace engine {
namespace {

TEST(GameClock, RunsThirtyFramesPerSecondWhateverTheSlices) {
  GameClock one;
  EXPECT_EQ(one.advance(1000), 30);

  // The same second fed in uneven slices gives the same frames, the remainder carried over.
  GameClock sliced;
  int frames = 0;
  // After each slice the frames due bring the total to 1, 3, 3, 15 and 30. Only a carried
  // remainder gives this: the second slice of 50 ms yields two frames where the first gave one.
  for (double slice : {50.0, 50.0, 10.0, 390.0, 500.0}) {
    const int due = sliced.advance(slice);
    for (int i = 0; i < due; ++i) sliced.runFrame();
    frames += due;
  }
  EXPECT_EQ(frames, 30);
  EXPECT_NEAR(sliced.nowMs(), 1000, 1e-6);

  GameClock partial;
  EXPECT_EQ(partial.advance(50), 1);
  partial.runFrame();
  EXPECT_EQ(partial.advance(16), 0);  // 66 ms fed: the second frame is due at 66.67
  EXPECT_EQ(partial.advance(1), 1);
}

TEST(Random, ASeedReplaysTheSameDraws) {
  Random a(42), b(42), c(43);
  std::vector<int> da, db, dc;
  for (int i = 0; i < 50; ++i) {
    da.push_back(a.range(1, 5));
    db.push_back(b.range(1, 5));
    dc.push_back(c.range(1, 5));
  }
  EXPECT_EQ(da, db);
  EXPECT_NE(da, dc);
  // Fifty draws have been taken by now, so matching the first one again shows that reseeding
  // restarts the sequence.
  a.reseed(42);
  EXPECT_EQ(a.range(1, 5), da[0]);
}

TEST(Random, RangeCoversBothEndsAndNothingElse) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(-20, 20);
    ASSERT_GE(v, -20);
    ASSERT_LE(v, 20);
    seen.insert(v);
  }
  // From -20 to 20 there are 41 values, zero included. The fixed seed makes the 2000 draws the
  // same on each run.
  EXPECT_EQ(seen.size(), 41u);
  for (int i = 0; i < 1000; ++i) {
    const double u = r.uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

}  // namespace
}  // namespace engine
