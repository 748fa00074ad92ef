#include "engine/anim/timer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace engine {
namespace {

struct TestOwner : Owner {
  void die() { endLife(); }
  bool held = false;  // as a left scene holds its work
  bool workPaused() const override { return held; }
};

// Steps game time in 1000/30 ms frames, like the app.
class TimerTest : public ::testing::Test {
 protected:
  TimerManager timers;
  TestOwner owner;
  int frame = 0;
  void runMs(double ms) {
    // Parts of a frame are cut off: 150 ms is 4.5 frames and steps 4. The tiny addend stops a
    // product just under a whole number from losing a frame.
    const int until = frame + static_cast<int>(ms * 30 / 1000 + 1e-9);
    while (frame < until) timers.update(++frame * 1000.0 / 30);
  }
};

// With a 1000 ms period, 11 iterations over 10900 ms give 10 calls, as the 11th is due at 11000.
// Both 0 and -1 repeat without end.
struct IterationCase {
  int iterations;
  double runFor;
  int expectedCalls;
};

class TimerIterations : public TimerTest, public ::testing::WithParamInterface<IterationCase> {};

TEST_P(TimerIterations, CallsAsManyTimesAsItSays) {
  const auto& c = GetParam();
  int calls = 0;
  timers.performWithDelay(owner, 1000, [&](const TimerEvent&) { ++calls; }, c.iterations);
  runMs(c.runFor);
  EXPECT_EQ(calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(Counts, TimerIterations,
                         ::testing::Values(IterationCase{1, 5000, 1}, IterationCase{11, 20000, 11},
                                           IterationCase{11, 10900, 10}, IterationCase{0, 7000, 7},
                                           IterationCase{-1, 7000, 7}));

TEST_F(TimerTest, ReportsItsCountAndFiresOnTime) {
  std::vector<std::pair<int, double>> calls;
  timers.performWithDelay(owner, 500, [&](const TimerEvent& e) { calls.push_back({e.count, timers.nowMs()}); }, 3);
  runMs(2000);
  ASSERT_EQ(calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].first, i + 1);
    // A call comes on a frame at or after its due time, so it may be up to one frame late.
    EXPECT_NEAR(calls[i].second, 500.0 * (i + 1), 1000.0 / 30);
  }
}

TEST_F(TimerTest, PauseKeepsTheRestOfThePeriod) {
  int calls = 0;
  const TimerId id = timers.performWithDelay(owner, 1000, [&](const TimerEvent&) { ++calls; }, 0);
  runMs(400);
  ASSERT_TRUE(timers.pause(id));
  runMs(5000);
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(timers.resume(id));
  runMs(500);
  EXPECT_EQ(calls, 0);  // 600 ms of the period were left
  runMs(200);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(timers.resume(id));  // not paused
}

// A game pauses its clock and its scene is left: entering again must not restart a paused clock,
// and pausing or resuming while the scene is away must not let it fire there.
TEST_F(TimerTest, AnOwnersHoldAndPauseEachKeepTheTimerStopped) {
  int calls = 0;
  const TimerId id = timers.performWithDelay(owner, 1000, [&](const TimerEvent&) { ++calls; }, 0);
  runMs(400);
  ASSERT_TRUE(timers.pause(id));
  owner.held = true;
  runMs(1000);
  owner.held = false;
  runMs(2000);
  EXPECT_EQ(calls, 0);
  owner.held = true;
  runMs(100);
  ASSERT_TRUE(timers.resume(id));
  runMs(2000);
  EXPECT_EQ(calls, 0);
  owner.held = false;
  // 566 ms is cut to 16 frames, about 533 ms, short of the 600 left. The 3 frames after it make
  // 633 and the timer fires.
  runMs(566);
  EXPECT_EQ(calls, 0);  // the 600 ms left when it was paused
  runMs(100);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, CancelFromItsOwnCallbackStopsIt) {
  int calls = 0;
  timers.performWithDelay(
      owner, 100,
      [&](const TimerEvent& e) {
        ++calls;
        if (e.count == 2) timers.cancel(e.id);
      },
      0);
  runMs(2000);
  EXPECT_EQ(calls, 2);
}

TEST_F(TimerTest, ACallbackCanCancelAnotherDueInTheSameFrame) {
  int second = 0;
  TimerId other = 0;
  // The id is captured by reference because the second timer does not exist yet; by the time this
  // runs, other holds it.
  timers.performWithDelay(owner, 100, [&](const TimerEvent&) { timers.cancel(other); });
  other = timers.performWithDelay(owner, 100, [&](const TimerEvent&) { ++second; });
  runMs(500);
  EXPECT_EQ(second, 0);
}

TEST_F(TimerTest, TimersStartedInACallbackWaitTheirWholePeriod) {
  std::vector<double> at;
  timers.performWithDelay(owner, 100, [&](const TimerEvent&) {
    // Started at 100 ms, so due at 1100. With no iteration count it fires once, or 2100 would add
    // a second entry.
    timers.performWithDelay(owner, 1000, [&](const TimerEvent&) { at.push_back(timers.nowMs()); });
  });
  runMs(3000);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_NEAR(at[0], 1100, 1000.0 / 30);
}

// Periods missed within a frame are not made up: 1000 ms holds 30 frames and gives 30 calls, not
// 1000.
TEST_F(TimerTest, APeriodShorterThanAFrameFiresOncePerFrame) {
  int calls = 0;
  timers.performWithDelay(owner, 1, [&](const TimerEvent&) { ++calls; }, 0);
  runMs(1000);
  EXPECT_EQ(calls, 30);
}

TEST_F(TimerTest, DiesWithItsOwner) {
  TestOwner scene;
  int calls = 0;
  timers.performWithDelay(scene, 100, [&](const TimerEvent&) { ++calls; }, 0);
  timers.performWithDelay(owner, 100, [&](const TimerEvent&) { ++calls; }, 1);
  // Four frames, about 133 ms: each timer has fired once. The second one is then finished, so a
  // later call could come only from the ended owner's timer.
  runMs(150);
  EXPECT_EQ(calls, 2);
  scene.die();
  runMs(1000);
  EXPECT_EQ(calls, 2);
}

TEST_F(TimerTest, CancelAllOfAnOwner) {
  TestOwner other;
  int mine = 0, theirs = 0;
  timers.performWithDelay(owner, 100, [&](const TimerEvent&) { ++mine; }, 0);
  timers.performWithDelay(other, 100, [&](const TimerEvent&) { ++theirs; }, 0);
  timers.cancelAll(owner);
  runMs(500);
  EXPECT_EQ(mine, 0);
  EXPECT_GT(theirs, 0);
}


// A loop that sleeps until nextDueMs() must miss no call: no timer fires before the time it
// told, and one that is due is told. Repeating, one-shot, paused and held timers together.
TEST_F(TimerTest, NextDueIsTheTimeOfTheNextCall) {
  TestOwner other;
  std::vector<double> calls;
  auto note = [&](const TimerEvent&) { calls.push_back(timers.nowMs()); };
  timers.performWithDelay(owner, 250, note, 3);
  timers.performWithDelay(owner, 1000, note);
  const TimerId paused = timers.performWithDelay(owner, 100, note);
  ASSERT_TRUE(timers.pause(paused));
  timers.performWithDelay(other, 400, note);
  timers.update(0);
  EXPECT_NEAR(timers.nextDueMs(), 250, 1e-9);
  double told = timers.nextDueMs();
  for (frame = 1; frame <= 90; ++frame) {
    if (frame == 5) other.held = true;  // its scene was left
    const std::size_t before = calls.size();
    timers.update(frame * 1000.0 / 30);
    if (calls.size() > before) EXPECT_GE(timers.nowMs(), told - 1e-6) << "fired before the time told";
    if (frame == 4) {
      // The hold has not been seen yet: only the next update settles it.
      other.held = true;
      EXPECT_EQ(timers.nextDueMs(), timers.nowMs());
      other.held = false;
    }
    told = timers.nextDueMs();
  }
  // 250, 500, 750 and 1000; the held one and the paused one never.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(timers.nextDueMs(), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace engine
