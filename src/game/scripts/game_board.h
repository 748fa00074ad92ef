#pragma once
// The board on screen: one MrHat per piece of the rules' grid, the touch rules of a piece, the
// bomb countdowns and the playing out of every removal, refill and landing the rules decide.

#include <functional>
#include <map>
#include <memory>

#include "engine/display/group.h"
#include "engine/input/touch.h"
#include "game/rules/partida.h"
#include "game/scripts/game_piece.h"

namespace engine {
class App;
}

namespace quobs {

class FxSounds;
class GameFlash;

/// What the board asks of the rest of the game screen.
struct GameBoardHooks {
  /// The score step of a removal was taken: show it (score, pop, moves).
  std::function<void(const ScoreStep&)> onScore;
  /// A removal spent the last move: the game ends.
  std::function<void()> onEnded;
  /// The power-up armed now (atomize or clone), none while the power-up bar is absent.
  std::function<Armed()> armed;
  /// A bomb went off or was touched while a power-up was armed: disarm it without spending.
  std::function<void(Armed)> disarm;
  /// Atomize removed the touched piece: spend it and disarm (before the removal plays out).
  std::function<void()> atomizeUsed;
  /// A piece of this kind (no bomb) was released while the clone is armed.
  std::function<void(HatKind)> cloneTouched;
};

/// The pieces of one game. The group, partida, flash and sounds must outlive it.
class GameBoard {
 public:
  /// The board of partida drawn into group; art is the pieces' sheets and font.
  GameBoard(engine::App& app, engine::Group& group, Partida& partida, GameFlash& flash, FxSounds* sounds,
            MrHatArt art, GameBoardHooks hooks);

  /// Builds the 36 pieces of the initial board above the screen, column 1 first.
  void build();
  /// Every piece starts its fall; bombs start their countdowns.
  void startAll();

  /// Pauses / resumes every bomb countdown.
  void pauseTimerBomb();
  void resumeTimerBomb();
  /// Hides (false) or shows the board. A hidden board's fuses do not turn, so the loop has no
  /// frame to run for them (the pause menu and the power-up store lie over a hidden board).
  void setShown(bool shown);
  /// The end of the game on every piece: no touches, no countdown, no fuse.
  void endGameHat();
  /// `clearMarks` in the rules and on screen: marks gone, highlights off, no piece armed.
  void clearMarks();

  /// Desactive: plays out the walk's defuses, each bomb shrinking away and its column closing.
  void playDefused(const std::vector<DefusedBomb>& defused);
  /// Mixed: every piece the shuffle moved slides to its new cell.
  void playShuffle(const std::vector<Relocation>& moved);
  /// Clone's first touch: the pieces in cells turn into eggs.
  void showEggs(const CellList& cells);
  /// Clone's conversion (kind) or disarm (none): the eggs in cells hatch as kind or as their own
  /// kind, and every piece loses its highlight.
  void hatchEggs(const CellList& cells, std::optional<HatKind> kind);

  /// The piece on screen in cell.
  MrHat* at(Cell cell) const;
  /// Pieces on screen, by rules id.
  const std::map<int, std::shared_ptr<MrHat>>& pieces() const { return pieces_; }
  /// The resting centre of a cell.
  double restX(int i) const;
  double restY(int j) const;

 private:
  std::shared_ptr<MrHat> addPiece(const Piece& piece, double startY);
  // The y of the highest piece now in column i (mid-fall ones where they are), at most one cell
  // below the entry height.
  double columnTop(int i) const;
  void installTouch(MrHat& hat);
  bool onTouch(int id, const engine::TouchEvent& event);
  void highlight(const CellList& cells);
  void onRelease(Cell cell, MrHat& hat);
  void onBombTick(int id);
  void playRemoval(const Removal& removal);
  void playDestruction(const Destruction& destruction);
  void playRefill(const Refill& refill);
  void onFallEnded(int id);
  Armed armed() const;

  engine::App& app_;
  engine::Group& group_;
  Partida& partida_;
  GameFlash& flash_;
  FxSounds* sounds_;
  MrHatArt art_;
  GameBoardHooks hooks_;
  std::map<int, std::shared_ptr<MrHat>> pieces_;
  bool paused_ = false;
  bool hidden_ = false;
};

}  // namespace quobs
