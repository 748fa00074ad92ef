#include "engine/anim/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/anim/presets.h"
#include "engine/display/shapes.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  std::shared_ptr<Group> root = Group::create(nullptr);
  TweenManager tweens;
  void run(double ms, double frame = 10) {
    // Steps whole frames and so rounds up when ms is not a multiple of frame. The small margin
    // keeps rounding in t from adding an extra step.
    for (double t = 0; t < ms - 1e-9; t += frame) tweens.update(frame);
  }
};

TEST_F(TweenTest, MovesAfterItsDelayAndLandsOnTheTarget) {
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  int completed = 0;
  TweenParams p;
  p.time = 100;
  p.delay = 50;
  p.x = 100;
  p.alpha = 0;
  p.onComplete = [&] { ++completed; };
  tweens.to(r, p);
  run(50);
  EXPECT_DOUBLE_EQ(r->x, 0);
  run(50);
  // Of the 100 ms passed, 50 went to the delay, so half of the 100 ms motion is done. The default
  // motion is linear: x is 50 and alpha is halfway from 1 to 0.
  EXPECT_NEAR(r->x, 50, 1e-9);
  EXPECT_NEAR(r->alpha, 0.5, 1e-9);
  run(60);
  // 160 ms is past the end at 150, yet the values are the exact targets, with no overshoot.
  EXPECT_DOUBLE_EQ(r->x, 100);
  EXPECT_DOUBLE_EQ(r->alpha, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.active(), 0u);
}

TEST_F(TweenTest, StepHandsBackTheLeftoverTime) {
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  TweenParams p;
  p.time = 30;
  p.x = 10;
  Tween t(r, p);
  // The time is passed by reference and comes back as what the tween did not use. 20 of 30 ms
  // leaves 0; the next 25 needs only 10 and returns 15.
  double d = 20;
  EXPECT_FALSE(t.step(d));
  EXPECT_DOUBLE_EQ(d, 0);
  d = 25;
  EXPECT_TRUE(t.step(d));
  EXPECT_DOUBLE_EQ(d, 15);
  EXPECT_DOUBLE_EQ(r->x, 10);
}

TEST_F(TweenTest, AChainStartedInTheCallbackKeepsTheLeftover) {
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  TweenParams second;
  second.time = 100;
  second.y = 100;
  TweenParams first;
  first.time = 25;
  first.x = 10;
  // A tween started here is advanced within the same update by the time its predecessor left over,
  // so chained motions do not lose part of a frame at each joint.
  first.onComplete = [&] { tweens.to(r, second); };
  tweens.to(r, first);
  tweens.update(10);
  tweens.update(10);
  tweens.update(10);  // first ends at 25: 5 ms go to the second
  EXPECT_DOUBLE_EQ(r->x, 10);
  EXPECT_NEAR(r->y, 5, 1e-9);
}

TEST_F(TweenTest, DiesWithItsTargetWithoutItsCallback) {
  auto kept = make<Rect>(*root, 0, 0, 10, 10);
  auto removed = make<Rect>(*root, 0, 0, 10, 10);
  auto group = Group::create(root.get());
  auto child = make<Rect>(*group, 0, 0, 10, 10);
  int calls = 0;
  for (auto& o : {kept, removed, child}) {
    TweenParams p;
    p.time = 100;
    p.x = 50;
    p.onComplete = [&] { ++calls; };
    tweens.to(o, p);
  }
  run(50);
  removed->removeSelf();
  group->removeSelf();  // the child goes with its group
  run(60);
  // Only the kept object's tween completes. The other two stop at 25, where 50 of 100 ms had
  // brought them.
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(kept->x, 50);
  EXPECT_NEAR(removed->x, 25, 1e-9);
  EXPECT_NEAR(child->x, 25, 1e-9);
}

TEST_F(TweenTest, DiesWithItsExtraOwner) {
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  auto owner = make<Rect>(*root, 0, 0, 1, 1);
  TweenParams p;
  p.time = 100;
  p.x = 50;
  // The owner is neither the target nor its parent, yet removing it ends the tween and leaves the
  // target halfway.
  p.owner = owner.get();
  tweens.to(r, p);
  run(50);
  owner->removeSelf();
  run(60);
  EXPECT_NEAR(r->x, 25, 1e-9);
}

TEST_F(TweenTest, CancelOneAllOfAnObjectOrAll) {
  auto a = make<Rect>(*root, 0, 0, 10, 10);
  auto b = make<Rect>(*root, 0, 0, 10, 10);
  TweenParams px;
  px.time = 100;
  px.x = 100;
  TweenParams py = px;
  // An unset property is left alone, so this copy moves y only and can run beside the x tween on
  // the same object.
  py.x.reset();
  py.y = 100;
  const TweenId ax = tweens.to(a, px);
  tweens.to(a, py);
  tweens.to(b, px);
  tweens.to(b, py);
  tweens.cancel(ax);
  run(50);
  EXPECT_DOUBLE_EQ(a->x, 0);
  EXPECT_NEAR(a->y, 50, 1e-9);
  tweens.cancelAll(*b);
  run(50);
  EXPECT_NEAR(b->x, 50, 1e-9);
  EXPECT_NEAR(a->y, 100, 1e-9);
  // A new tween starts from where the object is now: 0 for a, whose x tween was cancelled before
  // it moved, and 50 for b. Cancelling before the next update leaves both there.
  tweens.to(a, px);
  tweens.to(b, px);
  tweens.cancelAll();
  run(50);
  EXPECT_DOUBLE_EQ(a->x, 0);
  EXPECT_NEAR(b->x, 50, 1e-9);
}

TEST_F(TweenTest, ACallbackThatCancelsAnotherTweenStopsIt) {
  auto a = make<Rect>(*root, 0, 0, 10, 10);
  auto b = make<Rect>(*root, 0, 0, 10, 10);
  TweenParams pb;
  pb.time = 100;
  pb.x = 100;
  const TweenId bid = tweens.to(b, pb);
  TweenParams pa;
  pa.time = 20;
  pa.x = 1;
  pa.onComplete = [&] { tweens.cancel(bid); };
  tweens.to(a, pa);
  run(40);
  // Read after a has ended, so the test does not depend on whether b still moved in the pass that
  // cancelled it.
  const double stoppedAt = b->x;
  run(40);
  EXPECT_DOUBLE_EQ(b->x, stoppedAt);
  EXPECT_LT(b->x, 100);
}

TEST_F(TweenTest, NoCallbackRunsForATargetRemovedEarlierInTheSamePass) {
  auto a = make<Rect>(*root, 0, 0, 10, 10);
  auto b = make<Rect>(*root, 0, 0, 10, 10);
  int bDone = 0;
  TweenParams pa;
  pa.time = 10;
  pa.x = 1;
  // The target goes away while its own tween is due in the same update, so the manager has to look
  // at the target again before it runs a callback.
  pa.onComplete = [&] { b->removeSelf(); };
  TweenParams pb = pa;
  pb.onComplete = [&] { ++bDone; };
  tweens.to(a, pa);
  tweens.to(b, pb);
  tweens.update(10);  // both complete in this pass; a's callback runs first
  EXPECT_EQ(bDone, 0);
}

TEST_F(TweenTest, ASequenceCancelledMidwayRunsOnCancelAndNotOnComplete) {
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  std::vector<std::string> calls;
  const TweenId id = tweens.run(
      *root,
      sequence({tween(r, {.time = 100, .x = 100, .onComplete = [&] { calls.push_back("first"); }}),
                tween(r, {.time = 100, .y = 100, .onCancel = [&] { calls.push_back("second cancelled"); }}),
                call([&] { calls.push_back("call"); })}),
      {.onComplete = [&] { calls.push_back("done"); }, .onCancel = [&] { calls.push_back("cancelled"); }});
  run(150);
  EXPECT_DOUBLE_EQ(r->x, 100);
  EXPECT_NEAR(r->y, 50, 1e-9);
  tweens.cancel(id);
  // The running step is told before the sequence around it. The finished first step gets no cancel
  // call, and the step not yet reached does not run.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second cancelled", "cancelled"}));
  run(200);
  EXPECT_NEAR(r->y, 50, 1e-9);
  EXPECT_EQ(calls.size(), 3u);
  tweens.cancel(id);  // twice: nothing more
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TweenTest, StepsOfASequenceHandTheirLeftoverOnAndParallelOnesEndTogether) {
  auto a = make<Rect>(*root, 0, 0, 10, 10);
  auto b = make<Rect>(*root, 0, 0, 10, 10);
  int done = 0;
  tweens.run(*root,
             sequence({parallel({tween(a, {.time = 25, .x = 10}), tween(b, {.time = 35, .x = 10})}),
                       wait(10), tween(a, {.time = 100, .y = 100})}),
             {.onComplete = [&] { ++done; }});
  run(30);
  EXPECT_DOUBLE_EQ(a->x, 10);
  // The parallel group lasts as long as its longest member, so a waits at its target from 25 ms
  // while b is at 30/35 of its way.
  EXPECT_NEAR(b->x, 30.0 * 10 / 35, 1e-9);
  run(20);  // the group ends at 35, the wait at 45: 5 ms of the last step
  EXPECT_NEAR(a->y, 5, 1e-9);
  // The last step began at 45 ms and ends at 145, so 150 ms in all completes the sequence.
  run(100);
  EXPECT_DOUBLE_EQ(a->y, 100);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.active(), 0u);
}

TEST_F(TweenTest, AValueTweenCountsToItsEndValue) {
  std::vector<double> seen;
  int done = 0;
  tweens.value(*root, {.from = 0, .to = 250, .time = 100, .delay = 20,
                       .onUpdate = [&](double v) { seen.push_back(v); }, .onComplete = [&] { ++done; }});
  run(20);
  // The two updates that use up the delay report the start value just once. The five after it each
  // add one value, which makes six, the last at 250 * 50 / 100 = 125.
  EXPECT_EQ(seen, std::vector<double>{0});
  run(50);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_NEAR(seen.back(), 125, 1e-9);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  run(60);
  EXPECT_DOUBLE_EQ(seen.back(), 250);
  EXPECT_EQ(done, 1);
}

// A replacing tween or motion takes over the properties it moves and nothing else: what moves them
// gives way whole (a sequence with its later steps), what moves only other properties goes on.
TEST_F(TweenTest, AReplacingTweenCancelsWhatMovesTheSamePropertiesOfItsTarget) {
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  auto other = make<Rect>(*root, 0, 0, 10, 10);
  int cancelled = 0, completed = 0, hidden = 0;
  tweens.to(r, {.time = 100, .y = 50, .onComplete = [&] { ++completed; }, .onCancel = [&] { ++cancelled; }});
  tweens.run(*root, sequence({tween(r, {.time = 100, .x = 50, .alpha = 0.5}), call([&] { ++hidden; })}),
             {.onCancel = [&] { ++cancelled; }});
  tweens.run(*root, presets::pulse(r, 2, 100, 0));
  tweens.to(r, {.time = 100, .rotation = 90});
  tweens.to(other, {.time = 100, .alpha = 0.0});
  run(30);
  tweens.run(*root, parallel({tween(r, {.time = 100, .y = 100}), tween(r, {.time = 100, .alpha = 0.0})}),
             {.replace = true});
  EXPECT_EQ(cancelled, 2) << "the y tween and the sequence that fades";
  run(100);
  EXPECT_DOUBLE_EQ(r->y, 100);
  EXPECT_DOUBLE_EQ(r->alpha, 0);
  EXPECT_NEAR(r->x, 15, 1e-9) << "the sequence stopped where it was";
  EXPECT_EQ(hidden, 0);
  EXPECT_DOUBLE_EQ(r->rotation, 90) << "a tween of another property of the same object goes on";
  EXPECT_DOUBLE_EQ(other->alpha, 0) << "and the same property of another object";
  EXPECT_EQ(completed, 0);
  run(20);
  EXPECT_NEAR(r->xScale, 2.0, 1e-9) << "the pulse goes on: 150 ms into its 100 ms period, at its peak";

  // A replacing tween of one property leaves the target's others moving.
  tweens.to(r, {.time = 100, .x = 100});
  run(50);
  tweens.to(r, {.time = 100, .y = 0.0, .replace = true});
  run(100);
  EXPECT_DOUBLE_EQ(r->x, 100);
  EXPECT_DOUBLE_EQ(r->y, 0);
}

TEST_F(TweenTest, NothingRunsForAMotionWhoseOwnerIsGone) {
  auto owner = make<Rect>(*root, 0, 0, 1, 1);
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  int calls = 0;
  const TweenId id = tweens.run(*owner, tween(r, {.time = 100, .x = 100}),
                                {.onComplete = [&] { ++calls; }, .onCancel = [&] { ++calls; }});
  run(50);
  owner->removeSelf();
  run(100);
  // The owner's end has already dropped the motion, so a late cancel finds nothing and even
  // onCancel stays silent.
  tweens.cancel(id);
  EXPECT_NEAR(r->x, 50, 1e-9);
  EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, HeldWorkWaitsAndGoesOnWhereItStopped) {
  auto scene = Group::create(root.get());
  auto r = make<Rect>(*scene, 0, 0, 10, 10);
  tweens.to(r, {.time = 100, .x = 100});
  tweens.run(*scene, sequence({wait(50), tween(r, {.time = 100, .y = 100})}));
  run(50);
  EXPECT_TRUE(tweens.anyRunning());
  scene->holdWork(true);
  run(500);
  // Held work waits: nothing would move in a frame, so the window's loop may sleep.
  EXPECT_FALSE(tweens.anyRunning());
  EXPECT_NEAR(r->x, 50, 1e-9);
  EXPECT_DOUBLE_EQ(r->y, 0);
  scene->holdWork(false);
  EXPECT_TRUE(tweens.anyRunning());
  run(50);
  EXPECT_DOUBLE_EQ(r->x, 100);
  EXPECT_NEAR(r->y, 50, 1e-9);
}

// Presets: where each leaves its object at the start, midway and at the end.
struct PresetCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<Motion(const std::shared_ptr<DisplayObject>&)> make;
  double atStart[3];  // x, xScale, alpha right after the preset is made
  double atEnd[3];
  bool removed;
};

class PresetTest : public TweenTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetTest, StartsAndEndsWhereItSays) {
  const PresetCase& c = GetParam();
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  r->x = 100;
  // Making the preset already puts the object in its start state, before anything is run.
  // Otherwise a sliding or popping object could be drawn once in its final place.
  const Motion m = c.make(r);
  EXPECT_DOUBLE_EQ(r->x, c.atStart[0]);
  EXPECT_DOUBLE_EQ(r->xScale, c.atStart[1]);
  EXPECT_DOUBLE_EQ(r->alpha, c.atStart[2]);
  tweens.run(*root, m);
  // Longer than each preset in the list, so the end values are exact.
  run(1000);
  EXPECT_DOUBLE_EQ(r->x, c.atEnd[0]);
  EXPECT_DOUBLE_EQ(r->xScale, c.atEnd[1]);
  EXPECT_DOUBLE_EQ(r->alpha, c.atEnd[2]);
  EXPECT_EQ(r->isRemoved(), c.removed);
}

// x starts at 100, so an offset of -50 puts slideIn at 50 and one of 60 takes slideOut to 160.
// Only fadeAway removes its object.
INSTANTIATE_TEST_SUITE_P(
    Screens, PresetTest,
    ::testing::Values(
        PresetCase{"slideIn", [](auto& o) { return presets::slideIn(o, -50, 0); }, {50, 1, 1}, {100, 1, 1}, false},
        PresetCase{"slideOut", [](auto& o) { return presets::slideOut(o, 60, 0); }, {100, 1, 1}, {160, 1, 1}, false},
        PresetCase{"pop", [](auto& o) { return presets::pop(o); }, {100, 0.01, 1}, {100, 1, 1}, false},
        PresetCase{"fadeAway", [](auto& o) { return presets::fadeAway(o); }, {100, 1, 1}, {100, 1, 0}, true},
        PresetCase{"springBack", [](auto& o) { return presets::springBack(o, 1.4); }, {100, 1.4, 1}, {100, 1, 1}, false},
        PresetCase{"pulseTwice", [](auto& o) { return presets::pulse(o, 1.2, 200, 2); }, {100, 1, 1}, {100, 1, 1},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, AnEndlessPulseKeepsGoing) {
  auto r = make<Rect>(*root, 0, 0, 10, 10);
  tweens.run(*root, presets::pulse(r, 1.2, 100, 0));
  // Ten whole pulses of 100 ms and half of another, which is the peak.
  run(1050);
  EXPECT_NEAR(r->xScale, 1.2, 1e-9);
  EXPECT_EQ(tweens.active(), 1u);
}

}  // namespace
}  // namespace engine
