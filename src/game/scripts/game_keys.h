#pragma once
// The keyboard in a game: the board's cursor (arrows, Space, Enter), P for the pause button and,
// while paused, the resume button, and 1, 2, 3 for the power-ups. Every key becomes a touch
// through the touch dispatcher, so the pieces' and buttons' own rules decide.

#include <functional>
#include <memory>

#include "engine/input/keys.h"
#include "game/scripts/board_cursor.h"

namespace engine {
class App;
class DisplayObject;
class Group;
class Owner;
}  // namespace engine

namespace quobs {

/// What the keys act on, asked at each key press.
struct GameKeyTargets {
  /// True while the board is in play (shown, not paused, not ending).
  std::function<bool()> inPlay;
  /// The pause button.
  std::function<engine::DisplayObject*()> pauseButton;
  /// The resume button (it leaves the pause menu and the power-up store); null once the game ends.
  std::function<engine::DisplayObject*()> resumeButton;
  /// Power-up slot 1 (atomize), 2 (desactive or mixed) or 3 (clone); null when absent.
  std::function<engine::DisplayObject*(int slot)> powerButton;
};

/// The game's keys and its board cursor (drawn into boardLayer). Listens for owner's lifetime.
class GameKeys {
 public:
  /// Listens to app's keys while owner (the game screen) lives; the cursor goes into boardLayer.
  GameKeys(engine::App& app, const engine::Owner& owner, engine::Group& boardLayer, GameKeyTargets targets);
  GameKeys(const GameKeys&) = delete;
  GameKeys& operator=(const GameKeys&) = delete;

  /// The cell under the cursor.
  Cell cell() const { return cursor_.cell(); }

 private:
  bool onKey(const engine::KeyEvent& event);

  GameKeyTargets targets_;
  BoardCursor cursor_;
};

}  // namespace quobs
