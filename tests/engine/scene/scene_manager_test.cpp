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
    make<Rect>(view(), 10, 10, 5, 5);
    note("create");
  }
  void enter() override { note("enter"); }
  void exit() override { note("exit"); }
  void destroy() override { note("destroy"); }

 private:
  void note(const char* what) {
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
  std::function<void(JournalScene&, const char*)> hook;
  Stage stage{{320, 480}, nullptr};
  TweenManager tweens;
  TouchDispatcher touches{stage};
  SceneManager scenes{stage, tweens, &touches, 320};

  void add(const std::string& name) {
    scenes.registerScene(name, [this] { return std::make_unique<JournalScene>(journal, [this](JournalScene& s, const char* w) {
                                          if (hook) hook(s, w);
                                        }); });
  }
  void SetUp() override {
    for (const char* n : {"menu", "game", "store", "box"}) add(n);
  }
};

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
  scenes.gotoScene("game");
  scenes.apply();
  journal.clear();
  scenes.gotoScene("menu");
  scenes.apply();
  EXPECT_EQ(journal, (std::vector<std::string>{"game.exit", "menu.enter"}));
  EXPECT_TRUE(scenes.find("menu")->view().isVisible);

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
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(SceneTest, ABounceSceneRemovesItsTargetAndGoesOnAtOnce) {
  scenes.gotoScene("game");
  scenes.apply();
  std::weak_ptr<DisplayObject> oldBoard = scenes.find("game")->view().children()[0];
  scenes.registerScene("remove_game", [this] {
    return std::make_unique<JournalScene>(journal, [this](JournalScene&, const char* w) {
      if (std::string(w) == "enter") {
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
  auto piece = scenes.find("game")->view().children()[0];
  timers.update(150);
  tweens.update(150);
  EXPECT_EQ(ticks, 1);
  scenes.gotoScene("menu");
  scenes.apply();
  scenes.removeAll();
  EXPECT_TRUE(piece->isRemoved());
  timers.update(1000);
  tweens.update(1000);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(tweenDone, 0);
}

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
  tweens.update(100);
  EXPECT_NEAR(box.x, -160, 1e-9);
  EXPECT_NEAR(store.x, 160, 1e-9);
  // Touches wait for the slide to end.
  int touched = 0;
  box.children()[0]->setTouchListener([&](const TouchEvent&) { return ++touched > 0; });
  touches.dispatch(TouchPhase::Began, 10 - 160, 10);
  tweens.update(100);
  EXPECT_EQ(journal.back(), "box.enter");
  EXPECT_DOUBLE_EQ(box.x, 0);
  EXPECT_FALSE(store.isVisible);
  EXPECT_FALSE(scenes.transitioning());
  touches.dispatch(TouchPhase::Began, 10, 10);
  EXPECT_EQ(touched, 1);
}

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
