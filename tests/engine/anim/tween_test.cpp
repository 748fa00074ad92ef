#include "engine/anim/tween.h"

#include <gtest/gtest.h>

#include "engine/display/group.h"
#include "engine/display/shapes.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  std::shared_ptr<Group> root = Group::create(nullptr);
  TweenManager tweens;
  void run(double ms, double frame = 10) {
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
  EXPECT_NEAR(r->x, 50, 1e-9);
  EXPECT_NEAR(r->alpha, 0.5, 1e-9);
  run(60);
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
  Tween t(1, r, p);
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
  pa.onComplete = [&] { b->removeSelf(); };
  TweenParams pb = pa;
  pb.onComplete = [&] { ++bDone; };
  tweens.to(a, pa);
  tweens.to(b, pb);
  tweens.update(10);  // both complete in this pass; a's callback runs first
  EXPECT_EQ(bDone, 0);
}

}  // namespace
}  // namespace engine
