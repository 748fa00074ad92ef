#include "game/scripts/game_phase.h"

#include <gtest/gtest.h>

namespace quobs {
namespace {

struct ReachCase {
  GamePhase phase;
  bool settled;
  GameReach reach;
};

TEST(GamePhase, EachSettledPhasePutsOnlyItsOwnControlsInReach) {
  const ReachCase cases[] = {
      {GamePhase::entering, true, {}},
      {GamePhase::playing, true, {.inPlay = true}},
      {GamePhase::paused, true, {.resume = true, .pauseMenu = true}},
      {GamePhase::inStore, true, {.resume = true}},
      {GamePhase::ending, true, {}},
  };
  for (const ReachCase& c : cases) {
    EXPECT_EQ(reachOf(c.phase, c.settled), c.reach) << static_cast<int>(c.phase);
    // While its slides run, no phase puts anything in reach.
    EXPECT_EQ(reachOf(c.phase, false), GameReach{}) << static_cast<int>(c.phase);
  }
}

TEST(GamePhase, APauseSettlesOnlyIfTheGameIsStillPaused) {
  GamePhases phases;
  ASSERT_TRUE(phases.moveTo(GamePhase::playing));
  ASSERT_TRUE(phases.settle(GamePhase::playing));
  ASSERT_TRUE(phases.moveTo(GamePhase::paused));
  EXPECT_EQ(phases.reach(), GameReach{});
  // The game ended while the menu slid in: the slide's end settles nothing.
  ASSERT_TRUE(phases.moveTo(GamePhase::ending));
  EXPECT_FALSE(phases.settle(GamePhase::paused));
  EXPECT_EQ(phases.reach(), GameReach{});
}

TEST(GamePhase, NothingLeavesTheEnd) {
  GamePhases phases;
  ASSERT_TRUE(phases.moveTo(GamePhase::ending));
  for (GamePhase next : {GamePhase::playing, GamePhase::paused, GamePhase::inStore, GamePhase::ending}) {
    EXPECT_FALSE(phases.moveTo(next));
    EXPECT_EQ(phases.phase(), GamePhase::ending);
  }
}

TEST(GamePhase, TheStoreOpenedDuringAResumeKeepsTheGameOutOfPlay) {
  GamePhases phases;
  phases.moveTo(GamePhase::paused);
  phases.settle(GamePhase::paused);
  phases.moveTo(GamePhase::playing);
  // A power-up with no stock touched while the board bounces back opens the store.
  phases.moveTo(GamePhase::inStore);
  EXPECT_FALSE(phases.settle(GamePhase::playing));
  EXPECT_FALSE(phases.reach().inPlay);
  EXPECT_TRUE(phases.settle(GamePhase::inStore));
  EXPECT_EQ(phases.reach(), GameReach{.resume = true});
}

}  // namespace
}  // namespace quobs
