#pragma once
// The keyboard on a board of hats: the arrows move a cursor over the 6 x 6 cells, Space or Enter
// touches and releases what lies under it. Every key becomes a touch through the touch dispatcher,
// so the pieces' own rules decide. The game and both tutorials use it.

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

/// The board's cursor (drawn into a layer, in front of the pieces, hidden until the keyboard is
/// first used on the board, and while Tab has the focus ring on a button) and its keys. Listens
/// for owner's lifetime.
class BoardCursor {
 public:
  /// The touch id of the keyboard's touches on the board (the mouse is 0).
  static constexpr int kTouchId = 91;

  /// Listens to app's keys while owner (the screen) lives and active() says so (empty: always);
  /// the cursor goes into layer, pinned in front of what it holds.
  BoardCursor(engine::App& app, const engine::Owner& owner, engine::Group& layer, std::function<bool()> active = {});
  ~BoardCursor();
  BoardCursor(const BoardCursor&) = delete;
  BoardCursor& operator=(const BoardCursor&) = delete;

  /// The cell under the cursor.
  Cell cell() const { return cell_; }
  /// Touches and releases target at its centre, as a finger would.
  void tapAt(const engine::DisplayObject& target);

 private:
  bool onKey(const engine::KeyEvent& event);
  void show();

  engine::App& app_;
  std::function<bool()> active_;
  std::shared_ptr<engine::RoundedRect> cursor_;
  Cell cell_{3, 3};
};

}  // namespace quobs
