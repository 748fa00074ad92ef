#pragma once
// The keyboard on the board: the arrows move a cursor over the cells, Space or Enter touches and
// releases the piece under it, P presses the pause button and 1, 2, 3 the power-ups. Every key
// becomes a touch through the touch dispatcher, so the pieces' and buttons' own rules decide.

#include <functional>
#include <memory>

#include "engine/input/keys.h"
#include "game/rules/piece.h"

namespace engine {
class App;
class DisplayObject;
class Group;
class Owner;
class RoundedRect;
}  // namespace engine

namespace quobs {

/// What the keys act on, asked at each key press.
struct GameKeyTargets {
  /// True while the board is in play (shown, not paused, not ending).
  std::function<bool()> inPlay;
  /// The pause button.
  std::function<engine::DisplayObject*()> pauseButton;
  /// Power-up slot 1 (atomize), 2 (desactive or mixed) or 3 (clone); null when absent.
  std::function<engine::DisplayObject*(int slot)> powerButton;
};

/// The board's keys and its cursor (drawn into boardLayer, in front of the pieces, hidden until
/// an arrow is first pressed). Listens for owner's lifetime.
class GameKeys {
 public:
  /// The touch id of the keyboard's touches on the board (the mouse is 0).
  static constexpr int kTouchId = 91;

  /// Listens to app's keys while owner (the game screen) lives; the cursor goes into boardLayer.
  GameKeys(engine::App& app, const engine::Owner& owner, engine::Group& boardLayer, GameKeyTargets targets);
  ~GameKeys();
  GameKeys(const GameKeys&) = delete;
  GameKeys& operator=(const GameKeys&) = delete;

  /// The cell under the cursor.
  Cell cell() const { return cell_; }

 private:
  bool onKey(const engine::KeyEvent& event);
  void placeCursor();
  void tapAt(const engine::DisplayObject& target);

  engine::App& app_;
  engine::Group& boardLayer_;
  GameKeyTargets targets_;
  std::shared_ptr<engine::RoundedRect> cursor_;
  Cell cell_{3, 3};
};

}  // namespace quobs
