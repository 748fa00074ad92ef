// The settings family of screens: the rate-and-share pages and their requests, the music switch
// against the sound module, and the info screen's gravity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/display/stage.h"
#include "engine/input/accelerometer.h"
#include "engine/native/native_ui.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"
#include "game/handover.h"
#include "game/scripts/info.h"
#include "game/scripts/settings.h"
#include "game/scripts/utiles/lenguage.h"
#include "game/scripts/votar_pages.h"
#include "screen_rig.h"

namespace quobs {
namespace {

// The keys of a page's buttons in page order, in a form that can be compared with a list.
std::vector<std::string> buttonKeys(int color) {
  std::vector<std::string> keys;
  for (const VotarButton& b : votarPage(color).buttons) keys.emplace_back(b.key);
  return keys;
}

TEST(VotarPage, EachAnswerHasItsButtonsAndAnUnknownOneOnlyTheMail) {
  // Colours 0 and 4 have no page of their own and must give the same button and first line as
  // colour 3.
  const struct {
    int color;
    std::vector<std::string> keys;
    const char* firstLine;
  } cases[] = {
      {1, {"btn1", "btn2", "btn3"}, "texto1"}, {2, {"btn4", "btn5"}, "texto5"}, {3, {"btn6"}, "texto9"},
      {0, {"btn6"}, "texto9"},                  {4, {"btn6"}, "texto9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(buttonKeys(c.color), c.keys);
    EXPECT_STREQ(votarPage(c.color).lines[0], c.firstLine);
  }
  EXPECT_EQ(votarPage(1).firstLineSize, 17);
  EXPECT_EQ(votarPage(2).firstLineSize, 13);
}

// One recorded request to the platform. The defaulted comparison lets whole vectors be checked at
// once, so the number and order of requests count too.
struct Asked {
  std::string kind;
  std::string detail;
  bool operator==(const Asked&) const = default;
};

TEST(VotarAction, AsksThePlatformWithTheBuildAddresses) {
  Settings settings;
  settings.webUrl = "https://example.org";
  settings.supportEmail = "help@example.org";
  settings.storeIdIos = "42";
  settings.storeIdAndroid = "org.example.game";
  settings.storePageUrl = "https://example.org/store";
  const std::string picture = std::string(QUOBS_RESOURCE_DIR) + "/" + kFeedbackPicture;
  const struct {
    VotarAction action;
    const char* model;
    std::vector<Asked> asked;
  } cases[] = {
      // No rate pop-up on this system: the store page instead.
      {VotarAction::rate, "desktop",
       {{"rate", "ios=42 android=org.example.game stores=google,samsung,amazon,nook"},
        {"openURL", "https://example.org/store"}}},
      {VotarAction::shareTwitter, "iPhone7,2", {{"social", "twitter message= - https://example.org image=" + picture}}},
      {VotarAction::shareFacebook, "iPad3,1", {{"social", "facebook message= - https://example.org image=" + picture}}},
      {VotarAction::shareTwitter, "desktop", {{"mail", "subject= body= - https://example.org attach=" + picture}}},
      {VotarAction::shareFacebook, "Pixel 7", {{"mail", "subject= body= - https://example.org attach=" + picture}}},
      {VotarAction::mailSupport, "desktop", {{"mail", "subject=Tip for Quobs body= to=help@example.org"}}},
      {VotarAction::faq, "iPhone7,2", {{"openURL", "https://example.org/faq"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    engine::NativeUi native({}, [](std::string_view) {});
    const Lenguage lenguage(QUOBS_RESOURCE_DIR);
    runVotarAction(c.action, native, Handover{native, lenguage}, settings, c.model, QUOBS_RESOURCE_DIR);
    std::vector<Asked> asked;
    for (const auto& a : native.actions()) asked.push_back({a.kind, a.detail});
    EXPECT_EQ(asked, c.asked);
  }
}

// Finds the first object with this id, parents before children, and returns its bounds. If there
// is none the test is marked as failed and zero bounds come back, so a tap made from them lands at
// (0, 0).
engine::Bounds boundsOf(engine::App& app, const std::string& id) {
  engine::Bounds found{};
  bool seen = false;
  std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& o) {
    if (!seen && o.id == id) {
      found = o.contentBounds();
      seen = true;
    }
    for (const auto& c : o.children()) walk(*c);
  };
  walk(app.stage());
  EXPECT_TRUE(seen) << id;
  return found;
}

// Presses and releases at the centre of the object, with no step between the two and no movement.
void tap(engine::App& app, const std::string& id) {
  const engine::Bounds b = boundsOf(app, id);
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  app.touches().dispatch(engine::TouchPhase::Began, x, y);
  app.touches().dispatch(engine::TouchPhase::Ended, x, y);
}

// Counts the starts on the music channel. Resuming a paused track adds nothing here, which is how
// the switch test tells a resume from a new start.
std::size_t musicPlays(engine::App& app) {
  std::size_t n = 0;
  for (const auto& p : app.audio().plays()) n += p.channel == FxSounds::kMusicChannel;
  return n;
}

TEST(SettingsMusicSwitch, OffPausesTheTrackAndOnResumesItWhereItWas) {
  testing::ScreenRig rig;
  // The music has to be running before the screen opens, so that the switch has a track to pause.
  rig.sounds->playMusic();
  rig.show("settings", [](const ScreenServices& s) { return std::make_unique<SettingsScreen>(s); });
  rig.app->step(2000);
  const int track = rig.sounds->musicTrack();
  const std::size_t plays = musicPlays(*rig.app);
  ASSERT_TRUE(rig.app->audio().isPlaying(FxSounds::kMusicChannel));

  tap(*rig.app, "settings music");
  rig.app->step(100);
  EXPECT_FALSE(rig.app->audio().isPlaying(FxSounds::kMusicChannel));
  // Not playing but still active means paused: a stopped channel would have lost its place in the
  // track.
  EXPECT_TRUE(rig.app->audio().isActive(FxSounds::kMusicChannel));
  // The -1 keeps a value that was never stored from passing for the 0 of a switch turned off.
  EXPECT_EQ(rig.database->getGlobal().sound.value_or(-1), 0);

  tap(*rig.app, "settings music");
  rig.app->step(100);
  EXPECT_TRUE(rig.app->audio().isPlaying(FxSounds::kMusicChannel));
  // The same track number and an unchanged count of plays together rule out both a new track and a
  // restart of the old one.
  EXPECT_EQ(rig.sounds->musicTrack(), track);
  EXPECT_EQ(musicPlays(*rig.app), plays) << "resumed, not started again";
  EXPECT_EQ(rig.database->getGlobal().sound.value_or(-1), 1);
}

// An empty scene whose sole use is to be somewhere else to go, so that the info screen is left.
class Elsewhere : public engine::Scene {};

TEST(InfoGravity, FollowsTheTiltWhileShownAndIsRestoredOnLeaving) {
  testing::ScreenRig rig;
  rig.app->registerScene("elsewhere", [] { return std::make_unique<Elsewhere>(); });
  rig.show("info", [](const ScreenServices& s) { return std::make_unique<Info>(s); });
  // Gravity is the tilt times 10 on each axis: a tilt of (0.6, 0.8) gives (6, 8).
  const struct {
    double x, y, gx, gy;
  } tilts[] = {{0, 1, 0, 10}, {0, -1, 0, -10}, {0.6, 0.8, 6, 8}};
  for (const auto& t : tilts) {
    rig.app->accelerometer().setTilt(t.x, t.y);
    // The step lets the new tilt reach the physics world before its gravity is read.
    rig.app->step(34);
    double gx = 0, gy = 0;
    rig.app->physics().gravity(gx, gy);
    EXPECT_NEAR(gx, t.gx, 1e-6);
    EXPECT_NEAR(gy, t.gy, 1e-6);
  }
  rig.app->scenes().gotoScene("elsewhere");
  // Two steps, so that the change of scene and the leaving of the info screen are both over before
  // the reading.
  rig.app->step(34);
  rig.app->step(34);
  double gx = 0, gy = 0;
  rig.app->physics().gravity(gx, gy);
  // The world keeps single precision.
  EXPECT_NEAR(gx, 0, 1e-5);
  // Back to 9.8 straight down, not the (6, 8) left by the last tilt.
  EXPECT_NEAR(gy, 9.8, 1e-5);
}

}  // namespace
}  // namespace quobs
