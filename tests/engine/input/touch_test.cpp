#include "engine/input/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/display/text_field.h"
#include "engine/input/keyboard_focus.h"

namespace engine {
namespace {

// Two overlapping squares: back at (100, 100) and front at (120, 100), both 60 wide, so (110, 100)
// lies on both and (80, 100) on the back one only.
class TouchTest : public ::testing::Test {
 protected:
  // The order of these members matters: the dispatcher needs the stage and keyboard built before
  // it, and front is made after back so that it lies above it.
  Stage stage{{320, 480}, nullptr};
  KeyboardFocus keyboard;
  TouchDispatcher touches{stage, &keyboard};
  std::vector<std::string> log;
  std::shared_ptr<Rect> back = make<Rect>(stage, 100, 100, 60, 60);
  std::shared_ptr<Rect> front = make<Rect>(stage, 120, 100, 60, 60);

  // Makes a listener that logs "name phase" and returns consume, which decides whether objects
  // further back are asked. The name is captured by value because the listener outlives this call.
  TouchListener recorder(const std::string& name, bool consume) {
    return [this, name, consume](const TouchEvent& e) {
      static const char* phases[] = {"began", "moved", "ended", "cancelled"};
      log.push_back(name + " " + phases[static_cast<int>(e.phase)]);
      return consume;
    };
  }
};

TEST_F(TouchTest, FrontmostHandlerFirstAndConsumedStopsTheEvent) {
  back->setTouchListener(recorder("back", true));
  front->setTouchListener(recorder("front", true));
  EXPECT_TRUE(touches.dispatch(TouchPhase::Began, 110, 100));
  EXPECT_EQ(log, std::vector<std::string>{"front began"});

  log.clear();
  // Setting a listener replaces the earlier one, so front now logs once and lets the event
  // through.
  front->setTouchListener(recorder("front", false));
  touches.dispatch(TouchPhase::Began, 110, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"front began", "back began"}));

  // toFront changes who is asked first.
  log.clear();
  back->toFront();
  back->setTouchListener(recorder("back", true));
  touches.dispatch(TouchPhase::Began, 110, 100);
  EXPECT_EQ(log, std::vector<std::string>{"back began"});
}

TEST_F(TouchTest, HiddenObjectsAndParentsAreNotHit) {
  back->setTouchListener(recorder("back", true));
  front->setTouchListener(recorder("front", true));
  front->isVisible = false;
  touches.dispatch(TouchPhase::Began, 110, 100);
  EXPECT_EQ(log, std::vector<std::string>{"back began"});

  log.clear();
  auto group = Group::create(&stage);
  // The rectangle itself stays visible and lies on top; its hidden parent alone must keep it from
  // being hit.
  group->isVisible = false;
  auto inside = make<Rect>(*group, 110, 100, 60, 60);
  inside->setTouchListener(recorder("inside", true));
  touches.dispatch(TouchPhase::Began, 110, 100);
  EXPECT_EQ(log, std::vector<std::string>{"back began"});
}

TEST_F(TouchTest, HitsUseBoundsOnScreenWithEdgesInside) {
  auto group = Group::create(&stage);
  group->x = 200;
  group->xScale = 2;
  // Half the width is 10, doubled by the group's xScale and moved by 200, which gives 180 to 220;
  // y is not scaled. The corners (220, 310) and (180, 290) therefore hit, while 221 and 289.5 fall
  // just outside.
  auto r = make<Rect>(*group, 0, 300, 20, 20);  // on screen: x 180..220, y 290..310
  r->setTouchListener(recorder("r", true));
  EXPECT_TRUE(touches.dispatch(TouchPhase::Began, 220, 310));
  EXPECT_TRUE(touches.dispatch(TouchPhase::Began, 180, 290));
  EXPECT_FALSE(touches.dispatch(TouchPhase::Began, 221, 300));
  EXPECT_FALSE(touches.dispatch(TouchPhase::Began, 200, 289.5));
}

TEST_F(TouchTest, FocusSendsTheRestOfTheTouchToOneObject) {
  back->setTouchListener(recorder("back", true));
  front->setTouchListener([this](const TouchEvent& e) {
    log.push_back("front " + std::to_string(static_cast<int>(e.phase)) + " at " + std::to_string(int(e.x)) +
                  " from " + std::to_string(int(e.xStart)));
    // Focus is taken inside the handler through the event's own dispatcher, for this touch id. The
    // later phases then reach front wherever they happen, and xStart keeps the 140 of the first
    // contact.
    if (e.phase == TouchPhase::Began) e.touches.setFocus(e.target, e.id);
    return true;
  });
  // At x = 140 the front square is alone, as back ends at 130.
  touches.dispatch(TouchPhase::Began, 140, 100);
  EXPECT_EQ(touches.focus(), front.get());
  touches.dispatch(TouchPhase::Moved, 300, 400);  // far outside: still the front square's
  touches.dispatch(TouchPhase::Ended, 80, 100);   // over the back square: still the front's
  EXPECT_EQ(log, (std::vector<std::string>{"front 0 at 140 from 140", "front 1 at 300 from 140",
                                           "front 2 at 80 from 140"}));
  // The touch ended, so the focus is gone and the next touch is hit-tested again.
  EXPECT_EQ(touches.focus(), nullptr);
  log.clear();
  touches.dispatch(TouchPhase::Began, 80, 100);
  EXPECT_EQ(log, std::vector<std::string>{"back began"});
}

// The fixture still holds front, so the object lives on after removeSelf(). Being off the stage
// must be enough to stop delivery and drop the focus.
TEST_F(TouchTest, AFocusedObjectRemovedMidTouchGetsNothingMore) {
  int calls = 0;
  front->setTouchListener([&](const TouchEvent& e) {
    ++calls;
    e.touches.setFocus(e.target, e.id);
    return true;
  });
  touches.dispatch(TouchPhase::Began, 140, 100);
  front->removeSelf();
  // This is the very point where front was hit before, so a false result comes from the removal
  // and not from a miss.
  EXPECT_FALSE(touches.dispatch(TouchPhase::Moved, 140, 100));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(touches.focus(), nullptr);
}

TEST_F(TouchTest, CancelWithinEndsOnlyTheTouchesHeldInsideAndDropsTheirRest) {
  auto screen = Group::create(&stage);
  auto held = make<Rect>(*screen, 250, 300, 60, 60);
  auto holder = [this](const std::string& name) {
    return [this, name](const TouchEvent& e) {
      static const char* phases[] = {"began", "moved", "ended", "cancelled"};
      log.push_back(name + " " + phases[static_cast<int>(e.phase)] + " at " + std::to_string(int(e.x)));
      if (e.phase == TouchPhase::Began) e.touches.setFocus(e.target, e.id);
      return true;
    };
  };
  held->setTouchListener(holder("inside"));
  back->setTouchListener(holder("outside"));
  touches.dispatch(TouchPhase::Began, 250, 300, 1);
  touches.dispatch(TouchPhase::Moved, 260, 300, 1);
  touches.dispatch(TouchPhase::Began, 80, 100, 2);
  touches.cancelWithin(*screen);
  // The rest of touch 1 goes nowhere, even over another object; touch 2 goes on.
  touches.dispatch(TouchPhase::Moved, 80, 100, 1);
  touches.dispatch(TouchPhase::Ended, 80, 100, 1);
  touches.dispatch(TouchPhase::Ended, 80, 100, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"inside began at 250", "inside moved at 260", "outside began at 80",
                                           "inside cancelled at 260", "outside ended at 80"}));
  // A new touch of the same id is a touch like any other.
  log.clear();
  touches.dispatch(TouchPhase::Began, 80, 100, 1);
  EXPECT_EQ(log, std::vector<std::string>{"outside began at 80"});
}

// Both squares lie under (110, 100). Front's listener takes back off the stage before its turn, so
// back must be skipped even though it was under the point when the touch began.
TEST_F(TouchTest, AHandlerThatRemovesTheNextCandidateIsSafe) {
  front->setTouchListener([this](const TouchEvent&) {
    back->removeSelf();
    return false;
  });
  back->setTouchListener(recorder("back", true));
  EXPECT_FALSE(touches.dispatch(TouchPhase::Began, 110, 100));
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, TouchingATextFieldGivesItTheKeyboard) {
  auto field = make<TextField>(stage, 160, 300, 200, 30);
  std::vector<std::string> edits;
  field->setEditListener([&](const EditEvent& e) {
    static const char* phases[] = {"began", "edited", "ended", "submitted"};
    edits.push_back(std::string(phases[static_cast<int>(e.phase)]) + ":" + e.text);
  });
  // The field has no touch listener, yet the touch counts as handled because the field takes the
  // keyboard.
  EXPECT_TRUE(touches.dispatch(TouchPhase::Began, 160, 300));
  EXPECT_EQ(keyboard.focused(), field.get());
  keyboard.type("Jos");
  keyboard.type("\xC3\xA9");  // é
  keyboard.backspace();       // removes the two-byte character whole
  keyboard.submit();
  // Submitting leaves the field focused; it is clear() that ends the editing, hence two separate
  // events at the end.
  keyboard.clear();
  EXPECT_EQ(edits, (std::vector<std::string>{"began:", "edited:Jos", "edited:Jos\xC3\xA9", "edited:Jos",
                                             "submitted:Jos", "ended:Jos"}));
  // With no field focused, typed text has nowhere to go and is reported as not taken.
  EXPECT_FALSE(keyboard.type("x"));
}

// The field covers x 60 to 260 and y 285 to 315, so (200, 300) is still on it while (80, 100) lies
// on back.
TEST_F(TouchTest, ATouchAwayFromTheFieldBeingEditedEndsTheEditing) {
  auto field = make<TextField>(stage, 160, 300, 200, 30);
  std::vector<EditPhase> phases;
  field->setEditListener([&](const EditEvent& e) { phases.push_back(e.phase); });
  back->setTouchListener(recorder("back", true));
  touches.dispatch(TouchPhase::Began, 160, 300);
  touches.dispatch(TouchPhase::Ended, 160, 300);
  touches.dispatch(TouchPhase::Began, 200, 300);  // on the field again: still editing
  EXPECT_EQ(keyboard.focused(), field.get());

  touches.dispatch(TouchPhase::Began, 80, 100);  // on another control
  EXPECT_EQ(keyboard.focused(), nullptr);
  // One Began and one Ended: touching the field a second time neither restarts nor interrupts the
  // editing.
  EXPECT_EQ(phases, (std::vector<EditPhase>{EditPhase::Began, EditPhase::Ended}));
  EXPECT_EQ(log, std::vector<std::string>{"back began"}) << "the control still gets its touch";

  // Gives the field the keyboard again, so that the next touch, which hits no object, has
  // something to end.
  touches.dispatch(TouchPhase::Began, 160, 300);
  touches.dispatch(TouchPhase::Began, 300, 450);  // on empty ground
  EXPECT_EQ(keyboard.focused(), nullptr);
}

}  // namespace
}  // namespace engine
