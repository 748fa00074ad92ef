// The game's own drawing of alerts: modal over everything, answered by touch or keys, gone with
// its answer, and each new alert drawn afresh.

#include "game/alert_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/automation/automation.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/input/keys.h"
#include "engine/native/native_ui.h"
#include "game/press_button.h"
#include "screen_rig.h"

namespace quobs {
namespace {

using testing::findId;

// Fixture that stands an alert overlay over a full-screen press button with its own key listener,
// so that any touch or key slipping past the overlay leaves a mark in beneathPressed or
// screenKeys.
class AlertOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    overlay = std::make_unique<AlertOverlay>(*rig.app, *rig.lenguage, [this] { ++clicks; });
    // The overlay is driven from here: update() runs as an app service, so after showAlert the app
    // has to be stepped before the stage can be searched for the drawn alert.
    rig.app->addService([this](double) { overlay->update(); });
    // A press button of the screen beneath, and the screen's back key.
    beneath = engine::make<engine::Rect>(rig.app->stage(), 160, 284, 320, 568);
    beneath->id = "beneath";
    PressButton::attach(*beneath, [this] { ++beneathPressed; }, PressButton::Options{});
    // Returns true for every key and records press and release apart, so that a lone release
    // reaching the screen shows up too.
    rig.app->keys().add(*beneath, [this](const engine::KeyEvent& e) {
      screenKeys.push_back(e.name + (e.down ? " down" : " up"));
      return true;
    });
  }

  // Shows a two-button alert and steps once so that it is drawn. Buttons count from 1: "No"
  // answers 1 and "Yes" answers 2.
  void open(const std::string& title = "Exit") {
    rig.app->native().showAlert(owner, {title, "Do you want to leave?", {"No", "Yes"}},
                                [this](int button) { answers.push_back(button); });
    rig.app->step(34);
  }
  nlohmann::json cmd(const std::string& line) { return rig.app->automation().handle(line); }
  const engine::DisplayObject* find(const std::string& id) { return findId(rig.app->stage(), id); }
  // Taps the centre of the object with this id. The assertion leaves this helper alone, not the
  // calling test, so a missing object also shows in the checks that follow.
  void tapOn(const std::string& id) {
    const auto* o = find(id);
    ASSERT_NE(o, nullptr) << id;
    cmd("tap " + std::to_string(o->contentX()) + " " + std::to_string(o->contentY()));
  }

  // Declared first and so destroyed last: the overlay is built on references to this rig's app and
  // texts and has to go before them.
  testing::ScreenRig rig;
  engine::Owner owner;
  std::unique_ptr<AlertOverlay> overlay;
  std::shared_ptr<engine::Rect> beneath;
  std::vector<int> answers;
  std::vector<std::string> screenKeys;
  int clicks = 0;
  int beneathPressed = 0;
};

TEST_F(AlertOverlayTest, ItShowsCentredWithTheAlertsTextsAndButtons) {
  open();
  const auto* panel = find("alert");
  ASSERT_NE(panel, nullptr);
  // (160, 284) is the middle of the 320 by 568 content area.
  EXPECT_EQ(panel->contentX(), 160);
  EXPECT_EQ(panel->contentY(), 284);
  const auto b = panel->contentBounds();
  EXPECT_TRUE(b.xMin >= 0 && b.xMax <= 320 && b.yMin >= 0 && b.yMax <= 568);
  ASSERT_NE(find("alert button 1 text"), nullptr);
  EXPECT_LT(find("alert button 1")->contentX(), find("alert button 2")->contentX()) << "the first on the left";
  // The automation's view of the alert has to give the same labels in the same order as the
  // buttons drawn.
  EXPECT_EQ(cmd("alert")["alert"]["buttons"], nlohmann::json::array({"No", "Yes"}));
}

TEST_F(AlertOverlayTest, KeysAnswerItAndNothingReachesTheScreenBeneath) {
  // Each case opens one alert, sends its keys in order and lists the answers expected; an empty
  // list means that the alert must stay open.
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    std::vector<int> answers;
  } cases[] = {
      {"Enter takes the last button", {"return"}, {2}},
      {"Escape takes the first", {"back"}, {1}},
      {"Tab then Enter takes the focused first", {"tab", "return"}, {1}},
      {"Tab twice then Space takes the second", {"tab", "tab", "space"}, {2}},
      {"Space with no focus does nothing", {"space"}, {}},
      {"another key does nothing", {"p"}, {}},
  };
  for (const auto& c : cases) {
    answers.clear();
    screenKeys.clear();
    open();
    // A key command sends both the press and the release. The release comes after the press may
    // already have closed the alert, which is when it could leak to the screen beneath.
    for (const char* k : c.keys) cmd(std::string("key ") + k);
    rig.app->step(34);
    EXPECT_EQ(answers, c.answers) << c.name;
    EXPECT_EQ(screenKeys, std::vector<std::string>{}) << c.name << ": not even the release of the answering key";
    // Both sides are booleans: the panel must be gone exactly when the case expected an answer.
    EXPECT_EQ(find("alert") == nullptr, !c.answers.empty()) << c.name;
    if (!c.answers.empty()) {
      EXPECT_FALSE(rig.app->native().pendingAlert()) << c.name;
    }
    // Cases without an answer leave their alert pending. It is answered here so that the next pass
    // opens its own, and answers is cleared at the top of the loop.
    if (rig.app->native().pendingAlert()) rig.app->native().answerAlert(0);
    rig.app->step(34);
  }
  EXPECT_EQ(beneathPressed, 0);
  // A key already down when the alert opened answers nothing with its release.
  rig.app->keys().dispatch({"return", true});
  // The press went out before this alert existed, so the overlay sees a release without its press.
  // Taking that for Enter would answer 2 at once.
  open();
  rig.app->keys().dispatch({"return", false});
  rig.app->step(34);
  EXPECT_NE(find("alert"), nullptr);
  rig.app->native().answerAlert(0);
  rig.app->step(34);
  // Drops what the screen recorded before the alert opened, so that the last check sees the p key
  // alone.
  screenKeys.clear();
  // Once the alert is gone the screen has its keys back.
  cmd("key p");
  EXPECT_EQ(screenKeys, (std::vector<std::string>{"p down", "p up"}));
}

TEST_F(AlertOverlayTest, TouchesBeneathAreSwallowedAndItsButtonsArePressButtons) {
  open();
  // This point and the next lie inside the button beneath, which spans 0 to 320 across and 0 to
  // 568 down; without the overlay each tap would press it.
  cmd("tap 160 60");
  cmd("tap 5 560");
  EXPECT_EQ(beneathPressed, 0);
  EXPECT_TRUE(answers.empty());
  tapOn("alert button 2");
  EXPECT_EQ(answers, (std::vector<int>{2}));
  EXPECT_EQ(clicks, 1) << "the button sound";
  EXPECT_EQ(find("alert overlay"), nullptr);
  // The same point as the first swallowed tap. Now it gets through, which shows that the overlay
  // took its touch blocking away with it.
  cmd("tap 160 60");
  EXPECT_EQ(beneathPressed, 1);
}

TEST_F(AlertOverlayTest, AnAnswerByAutomationClosesItAndTheNextAlertIsDrawnAfresh) {
  // The answer opens an alert with the same texts: it is a new alert, with its own overlay.
  rig.app->native().showAlert(owner, {"Exit", "Leave?", {"No", "Yes"}}, [this](int b) {
    answers.push_back(b);
    // Runs inside the first alert's answer, so one alert follows the other with equal texts. An
    // overlay that compared texts alone could not tell them apart.
    rig.app->native().showAlert(owner, {"Exit", "Leave?", {"No", "Yes"}}, [this](int again) { answers.push_back(again); });
  });
  rig.app->step(34);
  EXPECT_EQ(cmd("alert-button 1"), nlohmann::json({{"ok", true}}));
  // Gives update() a turn to replace the answered alert's drawing with that of the new one.
  rig.app->step(34);
  ASSERT_NE(find("alert"), nullptr);
  cmd("key return");
  rig.app->step(34);
  // 1 came from the automation command on the first alert, 2 from Enter taking the last button of
  // the second.
  EXPECT_EQ(answers, (std::vector<int>{1, 2}));
  EXPECT_EQ(find("alert"), nullptr);
  EXPECT_FALSE(rig.app->native().pendingAlert());
}

}  // namespace
}  // namespace quobs
