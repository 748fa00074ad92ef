#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/frame_listeners.h"
#include "engine/input/keys.h"
#include "engine/input/window_events.h"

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

// Adds to one kind of listener list a listener of owner that holds token; never dispatches.
using AddHolding = std::function<void(const Owner& owner, std::shared_ptr<int> token)>;

struct ListKind {
  const char* name;
  std::function<AddHolding()> make;
};

// Game after game adds listeners for scenes that then end, while a player may never press a key,
// change the window or tilt the device: the lists must not keep the ended ones (and what they
// captured) until a dispatch that never comes.
TEST(ListenerLists, AnEndedOwnersListenersAreLetGoByTheNextAddWithoutADispatch) {
  const ListKind kinds[] = {
      {"frame", [] {
         auto list = std::make_shared<FrameListeners>();
         return AddHolding([list](const Owner& o, std::shared_ptr<int> t) { list->add(o, [t](double) {}); });
       }},
      {"key", [] {
         auto list = std::make_shared<KeyListeners>();
         return AddHolding([list](const Owner& o, std::shared_ptr<int> t) {
           list->add(o, [t](const KeyEvent&) { return false; });
         });
       }},
      {"window", [] {
         auto list = std::make_shared<WindowListeners>();
         return AddHolding([list](const Owner& o, std::shared_ptr<int> t) { list->add(o, [t](WindowChange) {}); });
       }},
  };
  for (const ListKind& kind : kinds) {
    AddHolding add = kind.make();
    auto token = std::make_shared<int>(0);
    TestOwner app;
    for (int game = 0; game < 50; ++game) {
      TestOwner scene;
      add(scene, token);
      add(app, std::make_shared<int>(game));
      if (token.use_count() != 2) {
        ADD_FAILURE() << kind.name << ": " << token.use_count() - 1 << " listeners hold the token after " << game
                      << " ended scenes";
        break;
      }
    }
    add(app, std::make_shared<int>(-1));
    EXPECT_EQ(token.use_count(), 1) << kind.name << ": listeners of ended scenes are kept";
  }
}

}  // namespace
}  // namespace engine
