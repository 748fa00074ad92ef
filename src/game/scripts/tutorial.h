#pragma once
// Scenes `tutorial1` and `tutorial2`: the first-run tutorial. Each builds its own few hat pieces
// on the board's grid, in the board's look, lets the scripted rules of its TutoBoard decide what a
// touch does, and ends with a panel that leads on. The game's board cursor plays it by keys. Neither
// stores anything.

#include <memory>
#include <vector>

#include "engine/display/group.h"
#include "engine/input/touch.h"
#include "game/rules/tutorial_board.h"
#include "game/screen.h"
#include "game/scripts/board_cursor.h"
#include "game/scripts/game_piece.h"
#include "game/scripts/tuto_panel.h"

namespace quobs {

/// What the two tutorial screens share: the pieces, their touches and the panel.
class Tutorial : public Screen {
 public:
  /// A tutorial over board that leads to the scene next.
  Tutorial(const ScreenServices& services, TutoBoard board, const char* next);

  /// Removes the other scenes and starts the physics world.
  void load() override;
  /// Builds the background, the pieces above the screen and the panel waiting above it.
  void create() override;
  /// Lets every piece fall.
  void enter() override;

 protected:
  /// The panel's lines.
  virtual std::vector<PanelLine> panelLines() const = 0;
  /// The sounds of a removal.
  virtual void playRemoval() = 0;

 private:
  bool onTouch(int index, const engine::TouchEvent& event);
  void showPieces();
  void releasePanel();
  void leave();

  TutoBoard board_;
  const char* next_;
  MrHatArt art_;
  std::vector<std::unique_ptr<MrHat>> hats_;
  std::shared_ptr<engine::Group> pieces_;
  std::unique_ptr<BoardCursor> cursor_;
  std::shared_ptr<engine::Group> panel_;
  // The panel has dropped in: it takes touches from then on.
  bool panelLanded_ = false;
};

/// `tutorial1`: two red neighbours; removing them brings the panel that leads to `tutorial2`.
class Tutorial1 : public Tutorial {
 public:
  /// The first tutorial over services.
  explicit Tutorial1(const ScreenServices& services);
  /// Starts the music, then lets the pieces fall.
  void enter() override;

 protected:
  std::vector<PanelLine> panelLines() const override;
  void playRemoval() override;
};

/// `tutorial2`: the combo; a red 2 x 2 square, then an orange and a blue one; leads to `selectnick`.
class Tutorial2 : public Tutorial {
 public:
  /// The second tutorial over services.
  explicit Tutorial2(const ScreenServices& services);

 protected:
  std::vector<PanelLine> panelLines() const override;
  void playRemoval() override;
};

}  // namespace quobs
