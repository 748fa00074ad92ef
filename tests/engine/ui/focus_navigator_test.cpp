/*
 * Drives keyboard focus through a headless app: key events go in through the app's key dispatcher,
 * and the tests read back which button holds the focus, which taps arrived and where the focus
 * ring sits. A press is checked by the touch it produces, so it can land on something other than
 * the focused button. Each test starts from a fresh app whose stage it fills by hand, and since
 * later children lie on top, creation order matters wherever shapes overlap.
 */
#include "engine/ui/focus_navigator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/input/accelerometer.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"

namespace engine {
namespace {

// A headless app with a column of buttons; each records its taps (a began then an ended on it).
class FocusNavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions o;
    o.headless = true;
    o.documentsDir = ::testing::TempDir() + "/focus_nav_docs";
    app = std::make_unique<App>(o);
    app->start(nullptr);
  }

  // x and y give the centre, so a button at (160, 100) spans x 110..210, y 80..120. The listener
  // accepts every phase but records only Ended, so a whole tap adds one entry.
  std::shared_ptr<Rect> button(Group& parent, const std::string& name, double x, double y) {
    auto r = make<Rect>(parent, x, y, 100, 40);
    r->id = name;
    r->focusable = true;
    r->setTouchListener([this, name](const TouchEvent& e) {
      if (e.phase == TouchPhase::Ended) pressed.push_back(name);
      return true;
    });
    return r;
  }

  std::string focusedId() const {
    const DisplayObject* f = app->focus().focused();
    return f ? f->id : "";
  }

  // Sends both halves of a keystroke, down then up, and returns the focus as it stands afterwards,
  // so one expectation can move the focus and check it.
  std::string key(const std::string& name, bool shift = false) {
    app->keys().dispatch({name, true, shift});
    app->keys().dispatch({name, false, shift});
    return focusedId();
  }

  std::unique_ptr<App> app;
  std::vector<std::string> pressed;
};

TEST_F(FocusNavigatorTest, TabWalksTheButtonsInViewAndEnterPressesTheFocusedOne) {
  button(app->stage(), "a", 160, 100);
  button(app->stage(), "b", 160, 200);
  // The next four are focusable but each fails one condition: hidden, fully transparent, off the
  // stage (x -250..-150), or in a group closed to touches. All sit lower than b, so a Tab from b
  // would reach them before wrapping if they counted.
  button(app->stage(), "hidden", 160, 250)->isVisible = false;
  button(app->stage(), "clear", 160, 300)->alpha = 0;
  button(app->stage(), "out of view", -200, 300);
  auto closed = Group::create(&app->stage());
  closed->childrenTouchable = false;
  button(*closed, "in a closed group", 160, 400);
  auto plain = make<Rect>(app->stage(), 160, 500, 100, 40);  // takes touches but is no press button
  plain->setTouchListener([](const TouchEvent&) { return true; });

  EXPECT_EQ(focusedId(), "");
  EXPECT_FALSE(app->keys().dispatch({"return", true})) << "with nothing focused Enter is left to others";
  EXPECT_EQ(key("tab"), "a");
  EXPECT_EQ(key("tab"), "b");
  EXPECT_EQ(key("tab"), "a");
  EXPECT_EQ(key("tab", true), "b");
  EXPECT_EQ(key("up"), "a");
  key("space");
  key("return");
  EXPECT_EQ(pressed, (std::vector<std::string>{"a", "a"}));
}

TEST_F(FocusNavigatorTest, TheRingFollowsTheFocusAndHidesWhenItsButtonGoes) {
  auto a = button(app->stage(), "a", 160, 100);
  key("tab");
  app->step(34);
  auto find = [this]() -> const DisplayObject* {
    for (const auto& layer : app->stage().children())
      for (const auto& c : layer->children())
        if (c->id == "focus ring") return c.get();
    return nullptr;
  };
  // The pointer is used until the end of the test, which relies on the ring being hidden, not
  // destroyed, when its button goes.
  const DisplayObject* ring = find();
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->isVisible);
  EXPECT_EQ(ring->contentX(), 160);
  EXPECT_GT(ring->contentBounds().xMax, a->contentBounds().xMax);
  a->y = 300;
  app->step(34);
  EXPECT_EQ(ring->contentY(), 300);
  a->removeSelf();
  app->step(34);
  EXPECT_FALSE(ring->isVisible);
  EXPECT_EQ(focusedId(), "");
}

TEST_F(FocusNavigatorTest, APressLandsOnWhatLiesOnTopAsATouchWould) {
  button(app->stage(), "beneath", 160, 100);
  key("tab");
  // Added once the focus is already on the button, and large enough to cover it completely, so the
  // press has to go by what is on top now.
  auto cover = make<Rect>(app->stage(), 160, 100, 300, 300);
  bool coverTouched = false;
  cover->setTouchListener([&](const TouchEvent&) { return coverTouched = true; });
  key("return");
  EXPECT_TRUE(coverTouched);
  EXPECT_TRUE(pressed.empty());
}

TEST_F(FocusNavigatorTest, ButtonsUnderAPanelThatTakesTouchesAreOutOfReach) {
  button(app->stage(), "screen top", 160, 100);
  button(app->stage(), "screen middle", 160, 300);
  // Spans y 200..400: it covers the middle button at 300 but not the top one at 100. The button at
  // 350 is added later, so it lies above the panel and stays reachable.
  auto panel = make<Rect>(app->stage(), 160, 300, 320, 200);
  panel->setTouchListener([](const TouchEvent&) { return true; });
  button(app->stage(), "panel", 160, 350);
  EXPECT_EQ(key("tab"), "screen top");
  EXPECT_EQ(key("tab"), "panel");
  EXPECT_EQ(key("tab"), "screen top");
  panel->removeSelf();
  EXPECT_EQ(key("tab"), "screen middle");
}

TEST_F(FocusNavigatorTest, AScopeKeepsTheFocusInsideIt) {
  button(app->stage(), "screen", 160, 100);
  auto panel = Group::create(&app->stage());
  button(*panel, "yes", 220, 300);
  // Created after "yes" but further left, so reaching "no" first shows that position decides the
  // order, not creation.
  button(*panel, "no", 100, 300);
  EXPECT_EQ(key("tab"), "screen");
  app->focus().setScope(panel);
  EXPECT_EQ(focusedId(), "") << "the focus outside the scope is dropped";
  EXPECT_EQ(key("tab"), "no");
  EXPECT_EQ(key("tab"), "yes");
  EXPECT_EQ(key("tab"), "no");
  panel->removeSelf();
  app->step(34);
  EXPECT_EQ(key("tab"), "screen") << "the scope ends with its group";
}

TEST_F(FocusNavigatorTest, ArrowsTiltWhileAScreenReadsTheTiltAndTabStillMoves) {
  button(app->stage(), "a", 160, 100);
  button(app->stage(), "b", 160, 200);
  auto reader = Group::create(&app->stage());
  // The registration belongs to the reader group, so removing that group gives the arrows back to
  // the focus at once, with no step in between.
  app->accelerometer().add(*reader, [](const AccelerometerEvent&) {});
  EXPECT_EQ(key("down"), "");
  EXPECT_EQ(key("tab"), "a");
  reader->removeSelf();
  EXPECT_EQ(key("down"), "b");
}

}  // namespace
}  // namespace engine
