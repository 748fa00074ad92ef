#pragma once
// The full-screen flash layer at the very back of the game screen and its three flashes.

#include <memory>

#include "engine/display/shapes.h"

namespace engine {
class App;
class Group;
}

namespace quobs {

struct TablaPartida;

/// The flash layer. The red flashes block touches on pieces (the tally's `isBlock`) until
/// their fade ends, 600 ms in all.
class GameFlash {
 public:
  /// Builds the white layer at opacity 0 at the back of parent; tally must outlive the flash.
  GameFlash(engine::App& app, engine::Group& parent, TablaPartida& tally);

  /// White from 0.7; does not block.
  void flashCombo();
  /// Red from 0.6; blocks.
  void flashBomb();
  /// Red from 0.5; blocks.
  void flashError();

  /// The layer (for tests and the benchmark).
  const engine::Rect& layer() const { return *layer_; }

 private:
  void flash(engine::Color colour, double alpha, bool blocks);

  engine::App& app_;
  TablaPartida& tally_;
  std::shared_ptr<engine::Rect> layer_;
};

}  // namespace quobs
