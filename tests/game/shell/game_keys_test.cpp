// A game played from the keyboard and a game that loses the window: every key goes through the
// same touch rules as a finger, and the pause is the pause button's.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/automation/automation.h"
#include "engine/display/stage.h"
#include "engine/input/window_events.h"
#include "engine/ui/focus_navigator.h"
#include "game/rules/board_geometry.h"
#include "game/scene_names.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/game.h"
#include "screen_rig.h"

namespace quobs {
namespace {

using testing::findId;

// Fixture that brings up a real game scene and drives it through automation key commands, then
// reads the result from the stage, the recorded sounds and the game's own state.
class GameKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.context.modo = kModoVudOvir;
    rig.show(scene::kGame, [this](const ScreenServices& s) {
      auto game = std::make_unique<Game>(s);
      // A borrowed pointer: the scene returned below is owned by the app, so this one is good for
      // as long as that scene exists.
      this->game = game.get();
      return game;
    });
    // Lets the game's opening run its course before a test sends its first key.
    rig.app->step(2500);
  }
  void key(const std::string& name) { ASSERT_EQ(rig.app->automation().handle("key " + name).count("ok"), 1u) << name; }
  const engine::DisplayObject* find(const std::string& id) { return findId(rig.app->stage(), id); }
  // The pause menu is in view (its entries slide in from the right).
  bool paused() {
    const auto* restart = find("restart");
    // Finding the entry is not enough, since it may be on the stage but still off to the side; its
    // centre must lie within the 320 width.
    return restart && restart->contentX() >= 0 && restart->contentX() <= 320;
  }
  // Counts every play whose sound name contains "button". The total covers the whole run, so
  // callers compare it before and after.
  int buttonSounds() {
    int n = 0;
    for (const auto& p : rig.app->audio().plays()) n += p.sound.find("button") != std::string::npos;
    return n;
  }
  int played(const std::string& sound) {
    int n = 0;
    for (const auto& p : rig.app->audio().plays()) n += p.sound == sound;
    return n;
  }
  // The pieces by cell, read from their ids ("piece I J colour").
  std::map<std::pair<int, int>, std::string> pieces() {
    std::map<std::pair<int, int>, std::string> out;
    // The whole id has to match, with one digit for the column and one for the row, so other
    // objects are passed over.
    const std::regex piece(R"(piece (\d) (\d) (\w+))");
    // A std::function, because the walk calls itself for the children and a plain lambda has no
    // name to call.
    std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& o) {
      std::smatch m;
      if (std::regex_match(o.id, m, piece)) out[{std::stoi(m[1]), std::stoi(m[2])}] = m[3];
      for (const auto& c : o.children()) walk(*c);
    };
    walk(rig.app->stage());
    return out;
  }
  // Puts the cursor on column i, row j, counted from 1. Five steps left and five up reach (1, 1)
  // from any cell of the six by six board because the cursor stops at the edges. Then (4, 2), for
  // example, takes three steps right and one down.
  void cursorTo(int i, int j) {
    key("right");  // shows the cursor at (3, 3)
    for (int n = 0; n < 5; ++n) key("left");
    for (int n = 0; n < 5; ++n) key("up");
    for (int n = 1; n < i; ++n) key("right");
    for (int n = 1; n < j; ++n) key("down");
  }

  testing::ScreenRig rig;
  Game* game = nullptr;
};

TEST_F(GameKeysTest, TheCursorShowsAtTheFirstArrowAndStaysOnTheBoard) {
  const auto* cursor = find("board cursor");
  EXPECT_EQ(cursor, nullptr) << "hidden until the keyboard is used";
  key("down");
  cursor = find("board cursor");
  ASSERT_NE(cursor, nullptr);
  // Column 3 is where the cursor first appears.
  EXPECT_EQ(cursor->contentX(), pieceRestX(3, 320));
  // Nine steps are more than the board has room for: from column 3 the cursor must stop at 6, and
  // so must the row.
  for (int n = 0; n < 9; ++n) key("right");
  for (int n = 0; n < 9; ++n) key("down");
  EXPECT_EQ(cursor->contentX(), pieceRestX(6, 320));
  // The height is compared with a tolerance of 10, while the column has to match exactly.
  EXPECT_LT(std::abs(cursor->contentY() - pieceRestY(6, 568)), 10);
}

TEST_F(GameKeysTest, SpaceTouchesAndReleasesThePieceUnderTheCursor) {
  const auto board = pieces();
  std::pair<int, int> group{0, 0}, single{0, 0};
  // Looks for the first cell whose right or lower neighbour has the same kind. Those two
  // directions are enough, since any joined pair is found from its left or upper cell.
  for (const auto& [cell, kind] : board) {
    // Bombs are left out, so the cell chosen is an ordinary piece.
    if (kind.find("bomb") != std::string::npos) continue;
    const auto right = board.find({cell.first + 1, cell.second});
    const auto below = board.find({cell.first, cell.second + 1});
    const bool joined = (right != board.end() && right->second == kind) || (below != board.end() && below->second == kind);
    // Columns start at 1, so a first of 0 means that nothing has been found yet; later groups do
    // not replace the first.
    if (joined && group.first == 0) group = cell;
  }
  ASSERT_NE(group.first, 0) << "the seeded board has a group";
  const int movesBefore = game->partida().budget().totalMoviments();
  cursorTo(group.first, group.second);
  key("space");
  rig.app->step(1500);
  // A group has at least two pieces, so the score must reach 2 at least, for the price of one
  // move.
  EXPECT_GE(game->partida().tablaPartida()->puntosPartida, 2);
  EXPECT_EQ(game->partida().budget().totalMoviments(), movesBefore - 1);
}

TEST_F(GameKeysTest, EnterGoesToTheRingedButtonBeforeTheBoard) {
  // Brings up the board cursor first, so that cursor and focus ring are both present and Enter has
  // to choose between them.
  key("right");
  key("tab");  // the ring on the pause button, the only press button in play
  ASSERT_NE(rig.app->focus().focused(), nullptr);
  EXPECT_EQ(rig.app->focus().focused()->id, "pause");
  key("return");
  rig.app->step(1000);
  EXPECT_TRUE(paused());
  // No points: Enter pressed the button and did not play the piece under the cursor as well.
  EXPECT_EQ(game->partida().tablaPartida()->puntosPartida, 0);
}

TEST_F(GameKeysTest, PPausesAndPResumes) {
  key("p");
  key("p");  // while the menu slides in, the resume button does not act yet
  rig.app->step(1000);
  EXPECT_TRUE(paused());
  key("p");
  rig.app->step(1500);
  EXPECT_FALSE(paused());
  ASSERT_NE(find("board"), nullptr) << "the board is back";
  key("p");
  rig.app->step(1000);
  EXPECT_TRUE(paused()) << "and P pauses again";
}

TEST_F(GameKeysTest, PPausesAndTheDigitsArmThePowerUps) {
  key("1");
  EXPECT_EQ(played("activarMagia"), 1) << "atomize armed";
  ASSERT_NE(find("hint"), nullptr);
  key("1");
  EXPECT_EQ(played("desactivarMagia"), 1) << "a second press disarms, as a second tap does";
  key("p");
  rig.app->step(1000);
  EXPECT_TRUE(paused());
  // Paused, the board's keys do nothing.
  key("3");
  // Still the one play from the first press of 1, so the 3 key armed nothing while paused.
  EXPECT_EQ(played("activarMagia"), 1);
}

// A window event by its automation name, and whether it should pause a game in play.
struct WindowCase {
  const char* event;
  bool pauses;
};

// Takes the parameter through WithParamInterface because GameKeysTest is already a
// ::testing::Test; TestWithParam would bring in a second one.
class GameWindowTest : public GameKeysTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(GameWindowTest, LosingTheWindowPausesAGameInPlayOnce) {
  const WindowCase& c = GetParam();
  // A baseline, so that the checks below measure just the sounds caused by the window event.
  const int before = buttonSounds();
  ASSERT_EQ(rig.app->automation().handle(std::string("window ") + c.event).count("ok"), 1u);
  rig.app->step(1000);
  EXPECT_EQ(paused(), c.pauses);
  // One button sound for a pause and none otherwise. The same figure is expected after the second
  // event, so a repeat must not press the button again and resume the game.
  EXPECT_EQ(buttonSounds() - before, c.pauses ? 1 : 0) << "the pause button's sound";
  // Already paused (or not in play): nothing more happens.
  rig.app->automation().handle(std::string("window ") + c.event);
  rig.app->step(100);
  EXPECT_EQ(buttonSounds() - before, c.pauses ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, GameWindowTest,
                         ::testing::Values(WindowCase{"focus-lost", true}, WindowCase{"minimised", true},
                                           WindowCase{"focus-gained", false}, WindowCase{"restored", false}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           std::string name = info.param.event;
                           // GoogleTest does not accept a hyphen in a parameter name: "focus-lost"
                           // becomes "focus_lost".
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_F(GameKeysTest, MusicWaitsWhileTheWindowIsMinimised) {
  engine::Audio& audio = rig.app->audio();
  rig.sounds->playMusic();
  ASSERT_TRUE(audio.isActive(FxSounds::kMusicChannel));
  rig.app->windowChanged(engine::WindowChange::minimised);
  EXPECT_TRUE(audio.isPaused(FxSounds::kMusicChannel));
  rig.app->windowChanged(engine::WindowChange::restored);
  EXPECT_FALSE(audio.isPaused(FxSounds::kMusicChannel));
  // Active as well as not paused: the track went on after the restore and was not stopped by the
  // minimising.
  EXPECT_TRUE(audio.isActive(FxSounds::kMusicChannel));
  // Music the game itself paused before stays paused after.
  audio.pause(FxSounds::kMusicChannel);
  // The channel is already paused here, so the restore has to tell a pause made by the minimising
  // from one that was there before.
  rig.app->windowChanged(engine::WindowChange::minimised);
  rig.app->windowChanged(engine::WindowChange::restored);
  EXPECT_TRUE(audio.isPaused(FxSounds::kMusicChannel));
}

}  // namespace
}  // namespace quobs
