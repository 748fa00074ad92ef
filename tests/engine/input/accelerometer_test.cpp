/*
 * Checks how a tilt becomes a gravity reading, how readings reach listeners, and how arrow keys
 * produce a tilt. setTilt stores a reading and update(time) delivers it, so listeners hear nothing
 * between frames. Every listener belongs to an Owner, whose pause or end decides whether it is
 * called. ArrowKeyTilt sits on top: it turns key events into setTilt calls on the Accelerometer it
 * was given.
 */
#include "engine/input/accelerometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/arrow_key_tilt.h"

namespace engine {
namespace {

// x and y go into setTilt, accepted is what it must return, and ex, ey, ez are the reading
// expected afterwards.
struct TiltCase {
  const char* name;
  double x, y;
  bool accepted;
  double ex, ey, ez;
};

// z fills the vector up to length 1 and is negative when the device lies flat: x = 0.6 gives z =
// -sqrt(1 - 0.36) = -0.8. The tilt (3, 4) has length 5, so it shrinks to (0.6, 0.8) and leaves
// nothing for z.
const TiltCase kTilts[] = {
    {"flat", 0, 0, true, 0, 0, -1},
    {"right edge down", 0.6, 0, true, 0.6, 0, -0.8},
    {"top edge up, towards the player", 0, 0.8, true, 0, 0.8, -0.6},
    {"standing on its right edge", 1, 0, true, 1, 0, 0},
    {"more than 1 g is cut in its direction", 3, 4, true, 0.6, 0.8, 0},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, false, 0.6, 0, -0.8},
};

TEST(Accelerometer, TiltBecomesAOneGReading) {
  Accelerometer acc;
  for (const auto& c : kTilts) {
    acc.setTilt(0.6, 0);  // what a refused tilt must leave
    EXPECT_EQ(acc.setTilt(c.x, c.y), c.accepted) << c.name;
    const auto& r = acc.reading();
    EXPECT_NEAR(r.xGravity, c.ex, 1e-9) << c.name;
    EXPECT_NEAR(r.yGravity, c.ey, 1e-9) << c.name;
    EXPECT_NEAR(r.zGravity, c.ez, 1e-9) << c.name;
  }
}

// An owner whose work can be held, as a left scene's is.
class PausableOwner : public Owner {
 public:
  bool paused = false;
  bool workPaused() const override { return paused; }
};

TEST(Accelerometer, EveryLiveListenerGetsEachFrameUnlessItsOwnerWaitsOrIsGone) {
  Accelerometer acc;
  std::vector<std::string> log;
  auto owner = std::make_unique<PausableOwner>();
  PausableOwner second;
  acc.add(*owner, [&](const AccelerometerEvent& e) {
    log.push_back("a " + std::to_string(static_cast<int>(e.timeMs)));
    // Added during a delivery: first called at the next one.
    if (e.timeMs == 100) acc.add(second, [&](const AccelerometerEvent& e2) {
      log.push_back("late " + std::to_string(static_cast<int>(e2.timeMs)));
    });
  });
  const ListenerId b = acc.add(second, [&](const AccelerometerEvent& e) {
    // The reading is scaled to a whole number for the log: 0.5 * 10 gives "b 5".
    log.push_back("b " + std::to_string(static_cast<int>(e.xGravity * 10)));
  });
  acc.setTilt(0.5, 0);
  acc.update(100);
  EXPECT_EQ(log, (std::vector<std::string>{"a 100", "b 5"}));

  log.clear();
  acc.remove(b);
  // Pausing second holds the "late" listener added at 100, while b is already removed, so "a"
  // remains alone.
  second.paused = true;
  acc.update(200);
  EXPECT_EQ(log, std::vector<std::string>{"a 200"}) << "removed, and waiting";

  log.clear();
  // The frame at 200 isn't made up for when the pause ends: "late" hears 300 and nothing earlier.
  second.paused = false;
  owner.reset();
  acc.update(300);
  EXPECT_EQ(log, std::vector<std::string>{"late 300"}) << "the dead owner's listener is dropped";
}

// listening() is asked without any update() in between, so its answer must follow a pause, a
// removal or an owner's end at once.
TEST(Accelerometer, ListensWhileSomeListenerIsLiveAndItsOwnerNotHeld) {
  Accelerometer acc;
  EXPECT_FALSE(acc.listening()) << "no listener";
  auto owner = std::make_unique<PausableOwner>();
  const ListenerId id = acc.add(*owner, [](const AccelerometerEvent&) {});
  EXPECT_TRUE(acc.listening());
  owner->paused = true;
  EXPECT_FALSE(acc.listening()) << "its owner's work is held";
  owner->paused = false;
  acc.remove(id);
  EXPECT_FALSE(acc.listening()) << "removed";
  acc.add(*owner, [](const AccelerometerEvent&) {});
  owner.reset();
  EXPECT_FALSE(acc.listening()) << "its owner is gone";
}

// taken holds the result of onKey for each entry of keys in order: true when the key was used for
// the tilt, false when it is left to others.
struct ArrowCase {
  const char* name;
  std::vector<KeyEvent> keys;
  double ex, ey;
  std::vector<bool> taken;
};

// Right and down are positive. Each held arrow adds 0.5 on its axis, so left and right together
// give -0.5 + 0.5 = 0.
const ArrowCase kArrows[] = {
    {"left held", {{"left", true}}, -0.5, 0, {true}},
    {"left released", {{"left", true}, {"left", false}}, 0, 0, {true, true}},
    {"up and right held", {{"up", true}, {"right", true}}, 0.5, -0.5, {true, true}},
    {"opposite keys cancel", {{"left", true}, {"right", true}}, 0, 0, {true, true}},
    {"down held, other keys passed on", {{"down", true}, {"a", true}, {"back", false}}, 0, 0.5, {true, false, false}},
};

TEST(ArrowKeyTilt, HeldArrowsTiltTowardsTheirEdge) {
  for (const auto& c : kArrows) {
    // A new pair for each case, so that keys still held at the end of one don't tilt the next.
    Accelerometer acc;
    ArrowKeyTilt arrows(acc, 0.5);
    std::vector<bool> taken;
    for (const auto& k : c.keys) taken.push_back(arrows.onKey(k));
    EXPECT_EQ(taken, c.taken) << c.name;
    EXPECT_NEAR(acc.reading().xGravity, c.ex, 1e-9) << c.name;
    EXPECT_NEAR(acc.reading().yGravity, c.ey, 1e-9) << c.name;
  }
}

TEST(ArrowKeyTilt, SwitchedOffItLaysTheDeviceFlatAndPassesTheArrowsOn) {
  Accelerometer acc;
  ArrowKeyTilt arrows(acc, 0.5);
  arrows.onKey({"right", true});
  arrows.setEnabled(false);
  EXPECT_EQ(acc.reading().xGravity, 0);
  EXPECT_FALSE(arrows.onKey({"left", true}));
  EXPECT_EQ(acc.reading().xGravity, 0);
  arrows.setEnabled(true);
  // The release arrives without a press that still counts. Were it simply subtracted, the reading
  // would become -0.5.
  arrows.onKey({"right", false});  // the key held before the switch: no pull left over
  EXPECT_EQ(acc.reading().xGravity, 0);
}

}  // namespace
}  // namespace engine
