#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/timer.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/input/frame_listeners.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"

namespace engine {
namespace {

// A scene that writes each handler call into a shared journal and can run extra work in them.
class JournalScene : public Scene {
 public:
  JournalScene(std::vector<std::string>& journal, std::function<void(JournalScene&, const char*)> hook)
      : journal_(journal), hook_(std::move(hook)) {}
  void load() override { note("load"); }
  void create() override {
    // Gives every scene one object, which the tests reach as children()[0]. It starts at x 10, the
    // base of the tween figures below.
    make<Rect>(view(), 10, 10, 5, 5);
    note("create");
  }
  void enter() override { note("enter"); }
  void exit() override { note("exit"); }
  void destroy() override { note("destroy"); }

 private:
  void note(const char* what) {
    // Written before the hook runs, so that anything the hook sets off appears after this entry.
    journal_.push_back(name() + "." + what);
    if (hook_) hook_(*this, what);
  }
  std::vector<std::string>& journal_;
  std::function<void(JournalScene&, const char*)> hook_;
};

class SceneTest : public ::testing::Test {
 protected:
  // The journal outlives the manager: scenes still write to it when the manager shuts down.
  std::vector<std::string> journal;
  // Read at each handler call, not when a scene is registered, so a test can set it after SetUp.
  std::function<void(JournalScene&, const char*)> hook;
  Stage stage{{320, 480}, nullptr};
  TweenManager tweens;
  TouchDispatcher touches{stage};
  // Declared after the stage and the dispatcher it uses, and therefore destroyed before them.
  SceneManager scenes{stage, &touches, 320};

  void add(const std::string& name) {
    scenes.registerScene(name, [this] { return std::make_unique<JournalScene>(journal, [this](JournalScene& s, const char* w) {
                                          if (hook) hook(s, w);
                                        }); });
  }
  void SetUp() override {
    for (const char* n : {"menu", "game", "store", "box"}) add(n);
  }
};

// Asking for a scene runs none of its handlers. The left scene is exited before the next one is
// loaded, and stays in memory with its view hidden.
TEST_F(SceneTest, ChangesWaitForApplyAndExitComesFirst) {
  scenes.gotoScene("menu");
  EXPECT_TRUE(journal.empty());
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"menu.load", "menu.create", "menu.enter"}));
  journal.clear();
  scenes.gotoScene("game");
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"menu.exit", "game.load", "game.create", "game.enter"}));
  EXPECT_EQ(scenes.currentName(), "game");
  EXPECT_EQ(scenes.previousName(), "menu");
  EXPECT_FALSE(scenes.find("menu")->view().isVisible);
}

TEST_F(SceneTest, AKeptSceneIsOnlyEnteredAgainAndARemovedOneIsRebuilt) {
  scenes.gotoScene("menu");
  scenes.apply();
  // Closed to touches on its way out, as a leaving screen closes itself.
  scenes.find("menu")->view().childrenTouchable = false;
  scenes.gotoScene("game");
  scenes.apply();
  journal.clear();
  scenes.gotoScene("menu");
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"game.exit", "menu.enter"}));
  EXPECT_TRUE(scenes.find("menu")->view().isVisible);
  EXPECT_TRUE(scenes.find("menu")->view().childrenTouchable) << "entered again, it takes touches again";

  journal.clear();
  scenes.removeAll();
  EXPECT_EQ(journal, std::vector<std::string>{"game.destroy"});
  EXPECT_EQ(scenes.find("game"), nullptr);
  EXPECT_NE(scenes.find("menu"), nullptr);
  journal.clear();
  scenes.gotoScene("game");
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"menu.exit", "game.load", "game.create", "game.enter"}));
}

TEST_F(SceneTest, AMissingNameLogsAndStays) {
  scenes.gotoScene("menu");
  scenes.apply();
  LogCapture capture;
  scenes.gotoScene("nowhere");
  scenes.apply();
  EXPECT_TRUE(capture.contains("no scene named nowhere"));
  EXPECT_EQ(scenes.currentName(), "menu");
  // The three entries are the menu's load, create and enter. No exit among them means that the
  // name is checked before the current scene is disturbed.
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(SceneTest, ABounceSceneRemovesItsTargetAndGoesOnAtOnce) {
  scenes.gotoScene("game");
  scenes.apply();
  // A weak pointer, so that the test itself does not keep the old board alive and expired() can
  // prove that it was freed.
  std::weak_ptr<DisplayObject> oldBoard = scenes.find("game")->view().children()[0];
  scenes.registerScene("remove_game", [this] {
    return std::make_unique<JournalScene>(journal, [this](JournalScene&, const char* w) {
      if (std::string(w) == "enter") {
        // Removal takes effect at once, inside enter, whereas the change on the next line waits
        // until enter has returned. Hence game.destroy stands before remove_game.exit, and a
        // single apply carries out both changes.
        scenes.removeAll();
        scenes.gotoScene("game");
      }
    });
  });
  journal.clear();
  scenes.gotoScene("remove_game");
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"game.exit", "remove_game.load", "remove_game.create",
                                               "remove_game.enter", "game.destroy", "remove_game.exit",
                                               "game.load", "game.create", "game.enter"}));
  EXPECT_EQ(scenes.currentName(), "game");
  EXPECT_EQ(scenes.previousName(), "remove_game");
  EXPECT_TRUE(oldBoard.expired());
  EXPECT_FALSE(scenes.find("game")->view().children()[0]->isRemoved());
}

TEST_F(SceneTest, SceneOwnedWorkDiesWithTheScene) {
  TimerManager timers;
  int ticks = 0, tweenDone = 0;
  hook = [&](JournalScene& s, const char* w) {
    // Besides picking the moment, this returns early for destroy, which can still arrive when the
    // manager shuts down and the locals captured here no longer exist.
    if (s.name() != "game" || std::string(w) != "enter") return;
    timers.performWithDelay(s, 100, [&](const TimerEvent&) { ++ticks; }, 0);
    TweenParams p;
    p.time = 500;
    p.x = 100;
    p.onComplete = [&] { ++tweenDone; };
    tweens.to(s.view().children()[0], p);
  };
  scenes.gotoScene("game");
  scenes.apply();
  // Holding the object keeps it readable after its scene is gone, so isRemoved can be asked.
  auto piece = scenes.find("game")->view().children()[0];
  timers.update(150);
  tweens.update(150);
  EXPECT_EQ(ticks, 1);
  scenes.gotoScene("menu");
  scenes.apply();
  scenes.removeAll();
  EXPECT_TRUE(piece->isRemoved());
  // Timers are given the current time, tweens the time passed. Had they survived, the timer would
  // tick again and the tween, with 150 of its 500 ms done, would complete.
  timers.update(1000);
  tweens.update(1000);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(tweenDone, 0);
}

TEST_F(SceneTest, ALeftScenesWorkWaitsWhileHiddenAndGoesOnWhenEnteredAgain) {
  TimerManager timers;
  FrameListeners frames;
  KeyListeners keys;
  int sceneTicks = 0, pieceTicks = 0, frameCalls = 0, keyCalls = 0;
  std::shared_ptr<DisplayObject> piece;
  hook = [&](JournalScene& s, const char* w) {
    // Set up in create, which runs once, so entering the scene again does not start everything a
    // second time. The work is tied partly to the scene and partly to its piece, as both have to
    // wait.
    if (s.name() != "game" || std::string(w) != "create") return;
    piece = s.view().children()[0];
    timers.performWithDelay(s, 100, [&](const TimerEvent&) { ++sceneTicks; }, 0);
    timers.performWithDelay(*piece, 100, [&](const TimerEvent&) { ++pieceTicks; }, 0);
    frames.add(*piece, [&](double) { ++frameCalls; });
    keys.add(s, [&](const KeyEvent&) { return ++keyCalls > 0; });
    TweenParams p;
    p.time = 400;
    p.x = 410;
    tweens.to(piece, p);
  };
  auto frame = [&](double now) {
    timers.update(now);
    tweens.update(50);
    frames.run(now);
    keys.dispatch({"back", true});
  };
  scenes.gotoScene("game");
  scenes.apply();
  frame(50);
  frame(100);
  EXPECT_EQ(sceneTicks, 1);
  EXPECT_EQ(pieceTicks, 1);
  // 100 of 400 ms is a quarter of the way from 10 to 410: 10 + 100 = 110.
  EXPECT_NEAR(piece->x, 110, 1e-9);

  // Left at 100 ms (50 ms of its period to go): nothing of it runs while the menu shows.
  scenes.gotoScene("menu");
  scenes.apply();
  // Only a baseline: what matters is that the counts stand still while the scene is hidden and
  // rise afterwards.
  const int framesBefore = frameCalls, keysBefore = keyCalls;
  for (double now = 150; now <= 1000; now += 50) frame(now);
  EXPECT_EQ(sceneTicks, 1);
  EXPECT_EQ(pieceTicks, 1);
  EXPECT_EQ(frameCalls, framesBefore);
  EXPECT_EQ(keyCalls, keysBefore);
  EXPECT_NEAR(piece->x, 110, 1e-9);

  // Entered again at 1000 ms: the timers keep their rhythm from where they stopped.
  scenes.gotoScene("game");
  scenes.apply();
  // The 900 ms spent away are not made up for: 1050 brings no tick, and 1100 brings one, not nine.
  // The tween likewise has 200 of its 400 ms done by then, which puts x at 210.
  frame(1050);
  EXPECT_EQ(sceneTicks, 1);
  frame(1100);
  EXPECT_EQ(sceneTicks, 2);
  EXPECT_EQ(pieceTicks, 2);
  EXPECT_GT(frameCalls, framesBefore);
  EXPECT_GT(keyCalls, keysBefore);
  EXPECT_NEAR(piece->x, 210, 1e-9);

  // Removed: its work is cancelled, not paused.
  scenes.gotoScene("menu");
  scenes.apply();
  scenes.removeAll();
  EXPECT_FALSE(timers.exists(1));
  EXPECT_EQ(frames.size(), 0u);
  EXPECT_EQ(tweens.active(), 0u);
}

// Half-way through the slide from store to box, a third scene's enter removes both scenes taking
// part. The manager must let go of their views and end the slide, or touches would stay held back
// for good.
TEST_F(SceneTest, AChangeDuringASlideIntoASceneThatRemovesTheOthersLeavesTouchesWorking) {
  scenes.registerScene("alone", [this] {
    return std::make_unique<JournalScene>(journal, [this](JournalScene&, const char* w) {
      if (std::string(w) == "enter") scenes.removeAll();
    });
  });
  scenes.gotoScene("store");
  scenes.apply();
  scenes.gotoScene("box", SceneEffect::SlideRight);
  scenes.apply();
  scenes.update(100);
  scenes.gotoScene("alone");
  scenes.apply();
  EXPECT_EQ(scenes.find("box"), nullptr);
  EXPECT_EQ(scenes.find("store"), nullptr);
  // 500 ms in all, far more than a slide needs, so anything left over from it would have come to
  // light.
  for (int i = 0; i < 10; ++i) {
    tweens.update(50);
    scenes.update(50);
  }
  EXPECT_FALSE(scenes.transitioning());
  int touched = 0;
  scenes.find("alone")->view().children()[0]->setTouchListener([&](const TouchEvent&) { return ++touched > 0; });
  EXPECT_TRUE(touches.dispatch(TouchPhase::Began, 10, 10));
  EXPECT_EQ(touched, 1);
}

// The factory returns null, which is found out only after the menu's exit. The menu is therefore
// entered again, without load or create, and its timer goes on. The failed change leaves no trace
// in previousName.
TEST_F(SceneTest, ASceneThatCannotBeMadeLeavesTheOldOneRunning) {
  TimerManager timers;
  int ticks = 0;
  hook = [&](JournalScene& s, const char* w) {
    if (s.name() == "menu" && std::string(w) == "create") timers.performWithDelay(s, 100, [&](const TimerEvent&) { ++ticks; }, 0);
  };
  scenes.registerScene("broken", [] { return std::unique_ptr<Scene>(); });
  scenes.gotoScene("menu");
  scenes.apply();
  journal.clear();
  LogCapture capture;
  scenes.gotoScene("broken");
  scenes.apply();
  EXPECT_TRUE(capture.contains("scene broken could not be made"));
  EXPECT_EQ(journal, (std::vector<std::string>{"menu.exit", "menu.enter"}));
  EXPECT_EQ(scenes.currentName(), "menu");
  EXPECT_EQ(scenes.previousName(), std::nullopt);
  timers.update(100);
  EXPECT_EQ(ticks, 1);
}

// The new scene is loaded and created by apply, but entered only when the slide ends. It starts
// one stage width to the left at -320; 100 ms carries both views 160 units, and the next 100 ms
// finishes the slide.
TEST_F(SceneTest, SlideRightMovesBothViewsAndEntersWhenDone) {
  scenes.gotoScene("store");
  scenes.apply();
  journal.clear();
  scenes.gotoScene("box", SceneEffect::SlideRight);
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"store.exit", "box.load", "box.create"}));
  EXPECT_TRUE(scenes.transitioning());
  Group& store = scenes.find("store")->view();
  Group& box = scenes.find("box")->view();
  EXPECT_DOUBLE_EQ(box.x, -320);
  scenes.update(100);
  EXPECT_NEAR(box.x, -160, 1e-9);
  EXPECT_NEAR(store.x, 160, 1e-9);
  // Touches wait for the slide to end.
  int touched = 0;
  box.children()[0]->setTouchListener([&](const TouchEvent&) { return ++touched > 0; });
  // Aimed at where the piece stands at this moment, 10 - 160 = -150. The final count of 1 shows
  // that this touch was held off by the slide and did not simply miss.
  touches.dispatch(TouchPhase::Began, 10 - 160, 10);
  scenes.update(100);
  EXPECT_EQ(journal.back(), "box.enter");
  EXPECT_DOUBLE_EQ(box.x, 0);
  EXPECT_FALSE(store.isVisible);
  EXPECT_FALSE(scenes.transitioning());
  touches.dispatch(TouchPhase::Began, 10, 10);
  EXPECT_EQ(touched, 1);
}

// A change asked for while another is being carried out is kept until that one is complete, so the
// menu gets its enter and then a regular exit. The same apply goes on to the game.
TEST_F(SceneTest, AChangeAskedForInCreateHappensAfterItsEnter) {
  hook = [&](JournalScene& s, const char* w) {
    if (s.name() == "menu" && std::string(w) == "create") scenes.gotoScene("game");
  };
  scenes.gotoScene("menu");
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"menu.load", "menu.create", "menu.enter", "menu.exit", "game.load",
                                               "game.create", "game.enter"}));
}

}  // namespace
}  // namespace engine
