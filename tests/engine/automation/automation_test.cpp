#include "engine/automation/automation.h"

#include <gtest/gtest.h>

#include "support/headless_options.h"
#include "support/unique_test_dir.h"

#include <filesystem>

#include "engine/analytics/analytics.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/display/image_sheet.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/display/text_field.h"
#include "engine/input/accelerometer.h"
#include "engine/input/arrow_key_tilt.h"
#include "engine/input/keys.h"
#include "engine/native/native_ui.h"

#include <cmath>
#include <string>

namespace engine {
namespace {

using nlohmann::json;

// A small menu whose objects are made in the order the tree test expects to read them. The tap
// counter belongs to the fixture and is held by reference, so the count doesn't depend on the
// scene staying alive.
class MenuScene : public Scene {
 public:
  explicit MenuScene(int& taps) : taps_(taps) {}
  void create() override {
    auto button = make<Rect>(view(), 160, 100, 100, 40);
    button->id = "play";
    // Counts events of every phase, so one tap adds two: its down and its up.
    button->setTouchListener([this](const TouchEvent&) {
      ++taps_;
      return true;
    });
    auto title = make<Text>(view(), "Quobs", 160, 40, "DejaVu Sans", 20);
    title->id = "title";
    // The fixture leaves the resource directory empty, so there is no image behind this path; the
    // tree test reads only its name. The sheet is 40 x 10 and cut into four frames of 10 x 10.
    auto sheet = ImageSheet::uniform("images/none.png", 10, 10, 4, 40, 10);
    auto spinner = make<Sprite>(view(), sheet, Sequence{.start = 1, .count = 4, .timeMs = 400});
    spinner->play();
    // Made only to be left out: a listing that ignored visibility would have five objects instead
    // of four.
    auto hidden = make<Rect>(view(), 0, 0, 5, 5);
    hidden->isVisible = false;
  }

 private:
  int& taps_;
};

class AutomationTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = test_support::uniqueTestDir("engine_automation_test");
  std::unique_ptr<App> app;
  int taps = 0;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    const auto o = test_support::headlessOptions(dir);
    app = std::make_unique<App>(o);
    app->registerScene("mainmenu", [this] { return std::make_unique<MenuScene>(taps); });
    app->registerScene("loading", [] { return std::make_unique<Scene>(); });
    app->start([](App& a) { a.scenes().gotoScene("loading"); });
    app->step(0);
    app->scenes().apply();
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dir);
  }
  json cmd(const std::string& line) { return app->automation().handle(line); }
};

// Frames are counted over the whole time, not for each command: 1050 ms at 30 frames a second is
// 31.5, so 31 have run. A negative step is refused, as time can't go back.
TEST_F(AutomationTest, StepAdvancesTheVirtualClock) {
  EXPECT_EQ(cmd("step 1000"), json({{"time", 1000}}));
  EXPECT_EQ(cmd("step 50"), json({{"time", 1050}}));
  EXPECT_EQ(app->clock().frames(), 31);
  EXPECT_EQ(cmd("step -5").count("error"), 1u);
}

TEST_F(AutomationTest, SceneAndGotoAnswerNamesOrNull) {
  EXPECT_EQ(cmd("scene"), json({{"scene", "loading"}, {"previous", nullptr}}));
  // The change is complete when the answer arrives: the next query already names the new scene,
  // with no step in between.
  EXPECT_EQ(cmd("goto mainmenu"), json({{"ok", true}}));
  EXPECT_EQ(cmd("scene"), json({{"scene", "mainmenu"}, {"previous", "loading"}}));
  // An unknown scene is reported twice, in the answer and in the log, and the current scene stays
  // as it was.
  LogCapture capture;
  EXPECT_EQ(cmd("goto nowhere"), json({{"error", "no scene named nowhere"}}));
  EXPECT_TRUE(capture.contains("no scene named nowhere"));
  EXPECT_EQ(cmd("scene")["scene"], "mainmenu");
}

TEST_F(AutomationTest, TreeListsVisibleObjectsBackToFront) {
  cmd("goto mainmenu");
  cmd("step 250");
  const json objects = cmd("tree")["objects"];
  // The loading view is hidden; the menu's view group comes first, then its children in order.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0]["kind"], "group");
  const json& button = objects[1];
  EXPECT_EQ(button["kind"], "rect");
  EXPECT_EQ(button["id"], "play");
  // The key is there with a null value. It has to be, because reading an absent key of a const
  // json with [] is not permitted by the library.
  EXPECT_EQ(button["text"], nullptr);
  EXPECT_EQ(button["x"], 160);
  // Left, top, right, bottom. The rectangle is placed by its centre: 160 less half of 100 is 110,
  // and 100 less half of 40 is 80.
  EXPECT_EQ(button["bounds"], json::array({110, 80, 210, 120}));
  EXPECT_EQ(button["alpha"], 1);
  EXPECT_EQ(button["xScale"], 1);
  EXPECT_EQ(objects[2]["kind"], "text");
  EXPECT_EQ(objects[2]["text"], "Quobs");
  EXPECT_EQ(objects[3]["kind"], "sprite");
  EXPECT_EQ(objects[3]["image"], "images/none.png");
  // 250 ms into a 400 ms pass of 4 frames: the third frame.
  EXPECT_EQ(objects[3]["frame"], 3);
}

TEST_F(AutomationTest, TouchesReachTheButton) {
  cmd("goto mainmenu");
  EXPECT_EQ(cmd("tap 160 100"), json({{"ok", true}}));
  // All three points lie within the button's bounds of 110 to 210 by 80 to 120, so every event of
  // the drag reaches its listener.
  cmd("down 150 110");
  cmd("move 151 111");
  cmd("up 151 111");
  cmd("tap 10 10");
  EXPECT_EQ(taps, 5);  // tap = down + up, the drag three events, the tap outside none
  EXPECT_EQ(cmd("tap 10").count("error"), 1u);
  EXPECT_EQ(cmd("down a b").count("error"), 1u);
}

// A kind the engine does not know: a disc that takes touches only within its radius.
class Dial : public DisplayObject {
 public:
  explicit Dial(int& draws) : draws_(draws) {}
  const char* kindName() const override { return "dial"; }
  double width() const override { return 40; }
  double height() const override { return 40; }
  // The counter is reached through a reference, which is why a const method can raise it.
  void draw(Renderer&, const Affine&, double) const override { ++draws_; }
  void describe(Description& out) const override { out.text = "7 of 10"; }
  bool takesTouches() const override { return true; }
  // Measured from the centre, so the corners of the 40 x 40 box are not part of the dial.
  bool hits(double x, double y) const override { return std::hypot(x - contentX(), y - contentY()) <= 20; }

 private:
  int& draws_;
};

// Adds a class the engine has no knowledge of and checks that listing, touching and drawing all go
// through its virtual methods. It sits directly on the stage and is added last, which makes it the
// final entry of the tree.
TEST_F(AutomationTest, ANewKindDrawsDescribesAndHitTestsItself) {
  int draws = 0, touches = 0;
  auto dial = make<Dial>(app->stage(), draws);
  dial->x = 100;
  dial->y = 300;
  // Counts the event and returns true in one expression, since the count is above zero once
  // raised.
  dial->setTouchListener([&](const TouchEvent&) { return ++touches > 0; });
  const json objects = cmd("tree")["objects"];
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(objects.back()["kind"], "dial");
  EXPECT_EQ(objects.back()["text"], "7 of 10");
  EXPECT_EQ(objects.back()["image"], nullptr);
  // This point is 18 below the centre and so within the radius of 20. The next is 18 away on both
  // axes, about 25.5 in all: a test of the box alone would accept it.
  cmd("tap 100 318");
  cmd("tap 118 318");  // inside the box, outside the disc
  EXPECT_EQ(touches, 2);  // the first tap's down and up
  // One shot draws the object exactly once, and the count also shows that neither the listing nor
  // the taps drew anything.
  ASSERT_TRUE(app->shot((dir / "dial.png").string()));
  EXPECT_EQ(draws, 1);
}

// Covers unknown words, missing or surplus arguments, an unwritable path and an alert button with
// no alert up. An answer of size one means that an error never comes with other fields beside it.
TEST_F(AutomationTest, UnknownAndMalformedCommandsAnswerAnError) {
  for (const char* line : {"", "fly", "scene extra", "key front", "shot", "shot /nonexistent/dir/x.png",
                           "alert-button x", "alert-button 1", "goto", "goto mainmenu sideways", "set onlyfield"}) {
    const json answer = cmd(line);
    EXPECT_EQ(answer.size(), 1u) << line;
    EXPECT_TRUE(answer.contains("error")) << line;
  }
}

TEST_F(AutomationTest, SetGoesToTheGamesHook) {
  EXPECT_TRUE(cmd("set modo 1").contains("error"));  // no hook yet
  std::vector<std::pair<std::string, std::string>> seen;
  // The string the hook returns decides the answer: its message for an unknown field comes back
  // word for word as the error. Fields are checked before they are recorded, so a refused one
  // never gets into the list.
  app->automation().setSetHook([&](const std::string& f, const std::string& v) -> std::string {
    if (f != "modo" && f != "record") return "unknown field " + f;
    seen.emplace_back(f, v);
    return "";
  });
  EXPECT_EQ(cmd("set modo 1"), json({{"ok", true}}));
  // Everything after the field name is one value, so "12 34" arrives with its blank and is not
  // split into two arguments.
  EXPECT_EQ(cmd("set record 12 34"), json({{"ok", true}}));
  EXPECT_EQ(cmd("set colour 2"), json({{"error", "unknown field colour"}}));
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"modo", "1"}, {"record", "12 34"}}));
}

TEST_F(AutomationTest, TypeAndSubmitGoToTheFocusedField) {
  EXPECT_TRUE(cmd("type abc").contains("error"));
  auto field = make<TextField>(app->stage(), 160, 300, 200, 30);
  std::vector<std::string> edits;
  field->setEditListener([&](const EditEvent& e) { edits.push_back(e.text); });
  // The tap is what gives the field the focus; the same command failed above when nothing had it.
  cmd("tap 160 300");
  EXPECT_EQ(cmd("type Mr Hat"), json({{"ok", true}}));
  EXPECT_EQ(cmd("submit"), json({{"ok", true}}));
  EXPECT_EQ(field->text(), "Mr Hat");
  // Three events come from the three steps: the focus, the typing and the submit, the last
  // repeating the text as it stands.
  EXPECT_EQ(edits, (std::vector<std::string>{"", "Mr Hat", "Mr Hat"}));
  // The byte 0xFF can't occur in valid UTF-8. The whole command is refused and the field keeps its
  // text.
  EXPECT_EQ(cmd("type \xFF"), json({{"error", "type expects UTF-8 text"}}));
  EXPECT_EQ(field->text(), "Mr Hat");
  // Blanks alone are text; only nothing at all is refused.
  EXPECT_EQ(cmd("type   "), json({{"ok", true}}));
  // The first of the three blanks separates the command from its text and the other two are added.
  // That they arrive also shows that the field keeps the focus after a submit.
  EXPECT_EQ(field->text(), "Mr Hat  ");
  EXPECT_EQ(cmd("type"), json({{"error", "type expects TEXT"}}));
}

TEST_F(AutomationTest, TiltSetsTheAccelerometerAndArrowKeysComeAfterTheScreensOwnKeys) {
  std::vector<double> xs;
  app->accelerometer().add(app->stage(), [&](const AccelerometerEvent& e) { xs.push_back(e.xGravity); });
  // The command gives only x and y, and z completes a vector of length one pointing down: 1 - 0.36
  // is 0.64, whose root is 0.8.
  EXPECT_EQ(cmd("tilt 0.6 0"), json({{"tilt", {{"x", 0.6}, {"y", 0}, {"z", -0.8}}}}));
  // Just over one frame of 33.3 ms, so the listener is due exactly one reading.
  cmd("step 34");
  EXPECT_EQ(xs, std::vector<double>{0.6}) << "one reading a frame";
  // The last of these matters most: "nan" can parse as a number, yet it is no usable direction and
  // must be refused.
  for (const char* bad : {"tilt", "tilt 1", "tilt a 0", "tilt nan 0"})
    EXPECT_TRUE(cmd(bad).contains("error")) << bad;

  // Held arrow keys tilt, unless a screen's own listener takes them first.
  app->keys().dispatch(KeyEvent{"left", true});
  EXPECT_LT(app->accelerometer().reading().xGravity, 0);
  app->keys().dispatch(KeyEvent{"left", false});
  // From here the screen's listener takes "left" for itself, so the same key press that tilted the
  // device above must now leave it level.
  app->keys().add(app->stage(), [](const KeyEvent& e) { return e.name == "left"; });
  app->keys().dispatch(KeyEvent{"left", true});
  EXPECT_EQ(app->accelerometer().reading().xGravity, 0);
}

// The key command sends a press and then a release. The listener opens its alert on the release
// only, and the alert's answer is recorded in the same list as a made-up key, with its down flag
// set when button 2 was chosen.
TEST_F(AutomationTest, KeyBackAndAlerts) {
  std::vector<KeyEvent> keys;
  app->keys().add(app->stage(), [&](const KeyEvent& e) {
    keys.push_back(e);
    if (e.name == "back" && !e.down)
      app->native().showAlert(app->stage(), {"Exit", "Leave?", {"No", "Yes"}}, [&](int b) { keys.push_back({"answer", b == 2}); });
    return e.name == "back" && !e.down;
  });
  EXPECT_EQ(cmd("alert"), json({{"alert", nullptr}}));
  EXPECT_EQ(cmd("key back"), json({{"ok", true}}));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0].down);
  EXPECT_FALSE(keys[1].down);
  EXPECT_EQ(cmd("alert"), json({{"alert", {{"title", "Exit"}, {"message", "Leave?"}, {"buttons", {"No", "Yes"}}}}}));
  // Beyond int's range is no button: refused, and the alert still waits for its answer.
  for (const char* line :
       {"alert-button 3", "alert-button 1e10", "alert-button 4294967298", "alert-button -4294967294"}) {
    // The two largest values are 2 away from a multiple of 2 to the 32nd. Cut down to 32 bits,
    // either would turn into 2 and press "Yes", so the range has to be checked before the
    // conversion.
    EXPECT_TRUE(cmd(line).contains("error")) << line;
    EXPECT_NE(cmd("alert"), json({{"alert", nullptr}})) << line;
  }
  // Buttons are numbered from 1, so this is "Yes". Answering also takes the alert down, as the
  // query below confirms.
  EXPECT_EQ(cmd("alert-button 2"), json({{"ok", true}}));
  EXPECT_EQ(keys.back().name, "answer");
  EXPECT_TRUE(keys.back().down);
  EXPECT_EQ(cmd("alert"), json({{"alert", nullptr}}));
}

// The log starts empty for each test because the fixture builds a new app; a service that has done
// nothing answers an empty array, not null.
TEST_F(AutomationTest, EventsAndSoundsReportTheServicesLogs) {
  app->analytics().logEvent("Modo VEZ-OZU");
  EXPECT_EQ(cmd("events"), json({{"events", {"Modo VEZ-OZU"}}}));
  EXPECT_EQ(cmd("sounds"), json({{"sounds", json::array()}}));
  EXPECT_EQ(cmd("requests"), json({{"requests", json::array()}}));
}

TEST_F(AutomationTest, QuitSendsTheExitEventOnce) {
  int exits = 0;
  app->addExitListener([&] { ++exits; });
  EXPECT_EQ(cmd("quit"), json({{"ok", true}}));
  EXPECT_TRUE(app->quitting());
  // Destroying the app here, while the local counter still exists, shows that quitting and then
  // shutting down don't each send the event. The reset in TearDown then finds nothing to do.
  app.reset();
  EXPECT_EQ(exits, 1);
}

TEST_F(AutomationTest, GamesAddTheirOwnCommands) {
  // The handler receives the arguments without the command's own name, so "board 1 2" counts 2.
  app->automation().addCommand("board", [](const std::vector<std::string>& a) { return json{{"cells", a.size()}}; });
  EXPECT_EQ(cmd("board 1 2"), json({{"cells", 2}}));
}

}  // namespace
}  // namespace engine
