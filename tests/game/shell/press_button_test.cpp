#include "game/press_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/input/touch.h"

namespace quobs {
namespace {

using engine::TouchPhase;

// A 100 x 40 button centred at (100, 100): bounds x 50..150, y 80..120.
struct Touch {
  TouchPhase phase;
  double x, y;
};

// The fired count is also the expected number of sounds. alphaAfter is read after the last touch,
// so a case without an Ended checks how the button looks while still held.
struct Case {
  std::string name;
  std::vector<Touch> touches;
  int fired;
  double alphaAfter;
};

class PressButtonOnScreen : public ::testing::TestWithParam<Case> {};

TEST_P(PressButtonOnScreen, FiresOnlyOnReleaseInside) {
  auto root = std::make_shared<engine::Group>();
  auto button = engine::make<engine::Rect>(*root, 100, 100, 100, 40);
  int fired = 0, sounds = 0;
  PressButton::attach(*button, [&] { ++fired; }, [&] { ++sounds; });
  engine::TouchDispatcher touches(*root);
  for (const Touch& t : GetParam().touches) touches.dispatch(t.phase, t.x, t.y);
  EXPECT_EQ(fired, GetParam().fired);
  EXPECT_EQ(sounds, GetParam().fired) << "one sound per firing";
  EXPECT_DOUBLE_EQ(button->alpha, GetParam().alphaAfter);
}

// The button's corner is at 100 + 100/2 = 150 and 100 + 40/2 = 120, so releasing at (150, 120)
// still counts as inside while x = 150.5 does not. A press that began elsewhere never belongs to
// the button, and an Ended after Cancelled has no press left to complete. Names become test names,
// so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rules, PressButtonOnScreen,
    ::testing::Values(
        Case{"TapInside", {{TouchPhase::Began, 100, 100}, {TouchPhase::Ended, 100, 100}}, 1, 1.0},
        Case{"DragOffAndReleaseOutside",
             {{TouchPhase::Began, 100, 100}, {TouchPhase::Moved, 200, 100}, {TouchPhase::Ended, 200, 100}},
             0, 1.0},
        Case{"DragOffAndBack",
             {{TouchPhase::Began, 100, 100},
              {TouchPhase::Moved, 200, 100},
              {TouchPhase::Moved, 10, 300},
              {TouchPhase::Moved, 120, 110},
              {TouchPhase::Ended, 120, 110}},
             1, 1.0},
        Case{"ReleaseExactlyOnTheRightEdge",
             {{TouchPhase::Began, 100, 100}, {TouchPhase::Moved, 150, 120}, {TouchPhase::Ended, 150, 120}},
             1, 1.0},
        Case{"ReleaseJustPastTheEdge",
             {{TouchPhase::Began, 100, 100}, {TouchPhase::Moved, 150.5, 100}, {TouchPhase::Ended, 150.5, 100}},
             0, 1.0},
        Case{"SlidesOverFromElsewhere",
             {{TouchPhase::Began, 300, 300}, {TouchPhase::Moved, 100, 100}, {TouchPhase::Ended, 100, 100}},
             0, 1.0},
        Case{"HeldOutsideStaysUndimmed", {{TouchPhase::Began, 100, 100}, {TouchPhase::Moved, 0, 0}}, 0, 1.0},
        Case{"HeldInsideIsDimmed", {{TouchPhase::Began, 100, 100}, {TouchPhase::Moved, 60, 90}}, 0, 0.7},
        Case{"CancelledNeverFires",
             {{TouchPhase::Began, 100, 100}, {TouchPhase::Cancelled, 100, 100}, {TouchPhase::Ended, 100, 100}},
             0, 1.0}),
    [](const auto& info) { return info.param.name; });

// The lower rectangle reaches 100 + 300/2 = 250 on both axes, so the drag ends on it and well
// outside the button. Only the focus taken at Began keeps those later events away from it.
TEST(PressButton, ConsumesEveryEventSoNothingBeneathSeesIt) {
  auto root = std::make_shared<engine::Group>();
  auto below = engine::make<engine::Rect>(*root, 100, 100, 300, 300);
  auto button = engine::make<engine::Rect>(*root, 100, 100, 100, 40);
  int belowEvents = 0;
  below->setTouchListener([&](const engine::TouchEvent&) { ++belowEvents; return true; });
  PressButton::attach(*button, [] {}, [] {});
  engine::TouchDispatcher touches(*root);
  touches.dispatch(TouchPhase::Began, 100, 100);
  touches.dispatch(TouchPhase::Moved, 250, 250);  // focused: still the button's
  touches.dispatch(TouchPhase::Ended, 250, 250);
  EXPECT_EQ(belowEvents, 0);
}

TEST(PressButton, BlockedButtonIgnoresTouchesAndLetsThemThrough) {
  auto root = std::make_shared<engine::Group>();
  auto below = engine::make<engine::Rect>(*root, 100, 100, 300, 300);
  auto button = engine::make<engine::Rect>(*root, 100, 100, 100, 40);
  int belowEvents = 0, fired = 0;
  below->setTouchListener([&](const engine::TouchEvent&) { ++belowEvents; return true; });
  auto state = PressButton::attach(*button, [&] { ++fired; }, {.inReach = [] { return false; }, .sound = [] {}});
  engine::TouchDispatcher touches(*root);
  touches.dispatch(TouchPhase::Began, 100, 100);
  touches.dispatch(TouchPhase::Ended, 100, 100);
  EXPECT_EQ(fired, 0);
  EXPECT_DOUBLE_EQ(button->alpha, 1.0);
  EXPECT_FALSE(state->isFocus());
  EXPECT_EQ(belowEvents, 2);
}

TEST(PressButton, OutOfReachWhileHeldLetsTheTouchGoWithoutFiring) {
  auto root = std::make_shared<engine::Group>();
  auto button = engine::make<engine::Rect>(*root, 100, 100, 100, 40);
  int fired = 0, sounds = 0;
  bool inReach = true;
  auto state = PressButton::attach(*button, [&] { ++fired; },
                                   {.inReach = [&] { return inReach; }, .sound = [&] { ++sounds; }});
  engine::TouchDispatcher touches(*root);
  touches.dispatch(TouchPhase::Began, 100, 100);
  ASSERT_DOUBLE_EQ(button->alpha, 0.7);
  inReach = false;  // e.g. the game ended under the finger
  touches.dispatch(TouchPhase::Ended, 100, 100);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(sounds, 0);
  EXPECT_DOUBLE_EQ(button->alpha, 1.0);
  EXPECT_FALSE(state->isFocus());
  EXPECT_FALSE(state->isTouch());
  // Back in reach later, a fresh tap fires once as usual.
  inReach = true;
  touches.dispatch(TouchPhase::Began, 100, 100);
  touches.dispatch(TouchPhase::Ended, 100, 100);
  EXPECT_EQ(fired, 1);
}

TEST(PressButton, ActionThatRemovesTheButtonIsSafe) {
  auto root = std::make_shared<engine::Group>();
  auto button = engine::make<engine::Rect>(*root, 100, 100, 100, 40);
  // A weak handle, because the action is stored with the button and a strong one would make the
  // button keep itself alive.
  std::weak_ptr<engine::DisplayObject> handle = button;
  int fired = 0;
  PressButton::attach(*button, [&] { ++fired; if (auto b = handle.lock()) b->removeSelf(); }, [] {});
  // Drops the test's own reference, so removeSelf inside the action may destroy the button while
  // its touch handling is still running.
  button.reset();
  engine::TouchDispatcher touches(*root);
  touches.dispatch(TouchPhase::Began, 100, 100);
  touches.dispatch(TouchPhase::Ended, 100, 100);
  EXPECT_EQ(fired, 1);
  // Either outcome is accepted: the object is gone, or something still holds it but it is out of
  // the tree.
  EXPECT_TRUE(handle.expired() || handle.lock()->isRemoved());
}

}  // namespace
}  // namespace quobs
