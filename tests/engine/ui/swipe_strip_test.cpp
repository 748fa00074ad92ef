/*
 * Tests which page a swipe ends on, first as a bare function of distance, time and page count,
 * then through a real strip fed with simulated touches. Touches enter through the dispatcher, a
 * release may start a slide, and the slide advances only when step runs the clock and the tweens.
 * The buttons, the shape beneath and the page-changed callback all write to one log, so its
 * entries, or their absence, show what was reached and when; it has to be cleared between phases
 * of a test.
 */
#include "engine/ui/swipe_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/input/touch.h"

namespace engine {
namespace {

// A drag turns the page at 60 units whatever its time, or at 15 units if it took at most 200 ms.
// All three limits are inclusive, which the cases at -60, -15 and 200 pin down.
const SwipeThresholds kThresholds{60, 15, 200};

// A negative dx is a drag to the left, towards higher pages. Pages count from 0, so with a count
// of 3 the last is 2.
struct TargetCase {
  const char* name;
  double dx, ms;
  int current, count;
  int expected;
};

const TargetCase kTargets[] = {
    {"long drag left turns forward", -60, 1000, 0, 3, 1},
    {"long drag right turns back", 80, 1000, 2, 3, 1},
    {"short slow drag stays", -59, 201, 1, 3, 1},
    {"short quick flick turns", -15, 200, 1, 3, 2},
    {"flick below its distance stays", -14, 50, 1, 3, 1},
    {"past the last page stays", -200, 100, 2, 3, 2},
    {"before the first page stays", 200, 100, 0, 3, 0},
    {"no movement stays", 0, 10, 1, 3, 1},
    {"one page stays", -200, 100, 0, 1, 0},
};

TEST(SwipeTarget, DecidesFromDistanceTimeAndEnds) {
  for (const auto& c : kTargets)
    EXPECT_EQ(swipeTarget(c.dx, c.ms, c.current, c.count, kThresholds), c.expected) << c.name;
}

// A strip of three 200 x 100 pages centred on (160, 100): its box spans x 60..260, y 50..150. Each
// page holds a button at its centre; a catch-all beneath the strip records what falls through.
class SwipeStripTest : public ::testing::Test {
 protected:
  SwipeStripTest() {
    SwipeStripOptions o;
    o.width = 200;
    o.height = 100;
    o.thresholds = kThresholds;
    o.slideMs = 300;
    o.id = "pages";
    // Covers the whole 320 x 480 stage and is created before the strip, so it receives only what
    // the strip lets through. Logging Began alone keeps a tap or a long drag to one entry.
    beneath = make<Rect>(stage, 160, 240, 320, 480);
    beneath->setTouchListener([this](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) log.push_back("beneath");
      return true;
    });
    strip = SwipeStrip::create(stage, tweens, clock, o, 160, 100);
    for (int i = 0; i < 3; ++i) {
      // Placed at the page's own origin, so on the page being shown it spans x 140..180, y
      // 80..120.
      auto button = make<Rect>(strip->addPage(), 0, 0, 40, 40);
      button->setTouchListener([this, i](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) log.push_back("button " + std::to_string(i));
        return true;
      });
    }
    strip->onPageChanged([this](int page) { log.push_back("page " + std::to_string(page)); });
  }

  // Time moves in whole frames: each frame due runs the clock and then the tweens by the same
  // length, keeping swipe timing and slides in step.
  void step(double ms) {
    for (int due = clock.advance(ms); due > 0; --due) {
      clock.runFrame();
      tweens.update(GameClock::kFrameMs);
    }
  }
  // A drag from (x0, y) to (x1, y) taking ms, in frames.
  void drag(double x0, double x1, double ms, double y = 140) {
    // The default y of 140 is inside the box, which ends at 150, but below the buttons, which end
    // at 120, so such a drag logs no button.
    touches.dispatch(TouchPhase::Began, x0, y);
    // Rounded down to whole frames. Time passes before each move, and the last move lands on x1.
    // If ms is shorter than a frame there are no moves, and the division by frames is never
    // reached.
    const int frames = static_cast<int>(ms / GameClock::kFrameMs);
    for (int f = 1; f <= frames; ++f) {
      step(GameClock::kFrameMs);
      touches.dispatch(TouchPhase::Moved, x0 + (x1 - x0) * f / frames, y);
    }
    touches.dispatch(TouchPhase::Ended, x1, y);
  }
  void tap(double x, double y) {
    touches.dispatch(TouchPhase::Began, x, y);
    touches.dispatch(TouchPhase::Ended, x, y);
  }
  // Which dot is lit, -1 when none or several.
  int litDot() const {
    // A second lit dot turns the index into -2, which then sticks: with dots 0 and 2 lit, lit goes
    // 0, then -2, and the result is -1.
    int lit = -1;
    for (std::size_t i = 0; i < strip->dots().size(); ++i)
      if (strip->dots()[i]->fillColor().a == 1) lit = lit == -1 ? static_cast<int>(i) : -2;
    return lit < 0 ? -1 : lit;
  }

  // Declaration order matters: the stage must exist before the dispatcher is built on it.
  Stage stage{{320, 480}, nullptr};
  TouchDispatcher touches{stage};
  TweenManager tweens;
  GameClock clock;
  std::shared_ptr<Rect> beneath;
  std::shared_ptr<SwipeStrip> strip;
  std::vector<std::string> log;
};

struct DragCase {
  const char* name;
  int startPage;
  double dx, ms;
  int expected;
};

const DragCase kDrags[] = {
    {"long drag left", 0, -100, 500, 1},
    {"quick flick left", 1, -30, 100, 2},
    {"slow short drag springs back", 1, -40, 600, 1},
    {"drag right from the first page springs back", 0, 150, 300, 0},
    {"drag right goes back", 2, 90, 400, 1},
};

TEST_F(SwipeStripTest, ReleasedDragsTurnOrSpringBack) {
  for (const auto& c : kDrags) {
    // All cases share one strip, so each first jumps to its start page; the clear drops the entry
    // such a jump can log.
    strip->goTo(c.startPage, false);
    log.clear();
    drag(160, 160 + c.dx, c.ms);
    // Longer than the 300 ms slide, so the strip has settled before it is checked.
    step(400);
    EXPECT_EQ(strip->currentPage(), c.expected) << c.name;
    EXPECT_FALSE(strip->sliding()) << c.name;
    // The page shown is the one in the box: its button is under the box's centre.
    log.clear();
    tap(160, 100);
    EXPECT_EQ(log, std::vector<std::string>{"button " + std::to_string(c.expected)}) << c.name;
    EXPECT_EQ(litDot(), c.expected) << c.name;
  }
}

TEST_F(SwipeStripTest, PageChangedOnceWhenTheSlideSettlesAndNotForASpringBack) {
  drag(200, 100, 300);
  EXPECT_TRUE(strip->sliding());
  EXPECT_EQ(strip->currentPage(), 1) << "the page being slid to";
  EXPECT_TRUE(log.empty()) << "not before the slide ends";
  step(400);
  EXPECT_EQ(log, std::vector<std::string>{"page 1"});

  log.clear();
  // 30 units is enough for a flick, but 600 ms is too slow for one and 60 units are needed
  // otherwise, so the page springs back.
  drag(160, 130, 600);
  step(400);
  EXPECT_TRUE(log.empty()) << "a spring-back changes no page";
}

TEST_F(SwipeStripTest, PageChosenAtOnceOnReleaseAndNotForASpringBack) {
  std::vector<int> chosen;
  strip->onPageChosen([&](int page) { chosen.push_back(page); });
  drag(200, 100, 300);
  EXPECT_TRUE(strip->sliding());
  EXPECT_EQ(chosen, std::vector<int>{1}) << "before the slide ends";
  step(400);
  drag(160, 130, 600);
  step(400);
  EXPECT_EQ(chosen, std::vector<int>{1}) << "a spring-back chooses nothing";
  // A jump reports its choice too, not just a released drag.
  strip->goTo(0, false);
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
}

TEST_F(SwipeStripTest, TouchesDuringASlideAreIgnoredEverywhereOnTheStrip) {
  strip->goTo(1);
  step(100);
  ASSERT_TRUE(strip->sliding());
  tap(160, 100);  // where a page's button passes by
  tap(80, 60);    // the strip's ground
  // Runs from about 100 to 200 ms into the 300 ms slide, so press and release both fall within it.
  // Its 140 units to the left would otherwise be enough to turn to page 2.
  drag(200, 60, 100);
  EXPECT_TRUE(log.empty()) << "nothing reached a button or what lies beneath";
  step(400);
  EXPECT_EQ(strip->currentPage(), 1) << "the drag during the slide did not count";
  EXPECT_EQ(log, std::vector<std::string>{"page 1"});

  log.clear();
  tap(160, 100);
  tap(160, 300);  // below the strip and its dots
  EXPECT_EQ(log, (std::vector<std::string>{"button 1", "beneath"}));
}

TEST_F(SwipeStripTest, PagesOutsideTheBoxCannotBeTouched) {
  // Page 1's button sits at content x 360, off the box (and the stage) while page 0 shows; page 0's
  // sits at 160. Left of the box, the catch-all beneath is hit instead of anything on a page.
  tap(40, 100);
  EXPECT_EQ(log, std::vector<std::string>{"beneath"});
}

TEST_F(SwipeStripTest, GoToChecksItsPageAndJumpsOrSlides) {
  EXPECT_FALSE(strip->goTo(3));
  EXPECT_FALSE(strip->goTo(-1));
  EXPECT_EQ(strip->currentPage(), 0);
  // Asking for the current page succeeds but reports no change, unlike an index out of range,
  // which is refused.
  EXPECT_TRUE(strip->goTo(0));
  EXPECT_TRUE(log.empty()) << "the page already shown";

  EXPECT_TRUE(strip->goTo(2, false));
  EXPECT_FALSE(strip->sliding());
  EXPECT_EQ(log, std::vector<std::string>{"page 2"});

  log.clear();
  strip->goTo(0);
  step(100);
  // The abandoned slide to page 0 must never report its page, so the log ends up with page 1
  // alone.
  strip->goTo(1);  // takes over the running slide
  step(400);
  EXPECT_EQ(strip->currentPage(), 1);
  EXPECT_EQ(log, std::vector<std::string>{"page 1"});
  EXPECT_EQ(litDot(), 1);
  EXPECT_EQ(strip->dots()[0]->id, "pages-dot-1");
}

TEST_F(SwipeStripTest, ASlideStoppedFromOutsideDoesNotLockTheStrip) {
  strip->goTo(1);
  step(100);
  // Ends the slide's tween before it can finish, so the strip cannot count on the tween's
  // completion to accept touches again.
  tweens.cancelAll();
  step(400);
  EXPECT_FALSE(strip->sliding());
  drag(200, 100, 300);
  step(400);
  EXPECT_EQ(strip->currentPage(), 2) << "touches work again after the slide's time";
}

}  // namespace
}  // namespace engine
