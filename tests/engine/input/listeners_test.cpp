#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/frame_listeners.h"
#include "engine/input/keys.h"

namespace engine {
namespace {

struct TestOwner : Owner {
  void die() { endLife(); }
};

TEST(FrameListeners, ChangesDuringAPassTakeEffectSafely) {
  FrameListeners frames;
  TestOwner owner;
  std::vector<std::string> calls;
  ListenerId second = 0;
  frames.add(owner, [&](double) {
    calls.push_back("first");
    // Removing a later listener stops it in this very pass; an added one waits for the next.
    frames.remove(second);
    frames.add(owner, [&](double) { calls.push_back("added"); });
  });
  second = frames.add(owner, [&](double) { calls.push_back("second"); });
  frames.run(0);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  calls.clear();
  frames.run(33);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(FrameListeners, ARemovedSelfIsNotCalledAgainAndDiesWithItsOwner) {
  FrameListeners frames;
  TestOwner owner, scene;
  int self = 0, sceneCalls = 0;
  ListenerId id = 0;
  id = frames.add(owner, [&](double) {
    ++self;
    frames.remove(id);
  });
  frames.add(scene, [&](double) { ++sceneCalls; });
  frames.run(0);
  scene.die();
  frames.run(33);
  frames.run(66);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(sceneCalls, 1);
  EXPECT_EQ(frames.size(), 0u);
}

TEST(KeyListeners, AModalListenerAloneHearsKeysUntilItsOwnerGoes) {
  KeyListeners keys;
  TestOwner screen;
  std::vector<std::string> calls;
  keys.add(screen, [&](const KeyEvent& e) {
    calls.push_back("screen " + e.name);
    return true;
  });
  {
    TestOwner alert;
    keys.setModal(alert, [&](const KeyEvent& e) {
      calls.push_back("alert " + e.name);
      return e.name == "return";
    });
    // Even a key the modal listener leaves (false) goes nowhere else.
    EXPECT_FALSE(keys.dispatch({"p", true}));
    EXPECT_TRUE(keys.dispatch({"return", true}));
    TestOwner later;
    keys.add(later, [&](const KeyEvent&) {
      calls.push_back("later");
      return true;
    });
    keys.dispatch({"tab", true});
  }
  keys.dispatch({"tab", true});
  EXPECT_EQ(calls, (std::vector<std::string>{"alert p", "alert return", "alert tab", "screen tab"}));
}

TEST(KeyListeners, NewestFirstAndHandledStops) {
  KeyListeners keys;
  TestOwner app, scene;
  std::vector<std::string> asked;
  keys.add(app, [&](const KeyEvent& e) {
    asked.push_back("app");
    return e.name == "back" && !e.down;
  });
  keys.add(scene, [&](const KeyEvent& e) {
    asked.push_back("scene");
    return e.name == "a";
  });
  EXPECT_TRUE(keys.dispatch({"a", true}));
  EXPECT_EQ(asked, std::vector<std::string>{"scene"});
  asked.clear();
  EXPECT_FALSE(keys.dispatch({"back", true}));
  EXPECT_TRUE(keys.dispatch({"back", false}));
  EXPECT_EQ(asked, (std::vector<std::string>{"scene", "app", "scene", "app"}));
  asked.clear();
  scene.die();
  keys.dispatch({"a", true});
  EXPECT_EQ(asked, std::vector<std::string>{"app"});
}

}  // namespace
}  // namespace engine
