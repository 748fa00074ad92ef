#pragma once
// One game as plain rules: the board, the tally, the budget of the mode and the score step.
// Each operation is one event of play (a touch, a countdown tick, a clock tick, a landing)
// and returns what changed, for the scene to play out. The scene maps events thus:
//   touch began / moved back inside a piece  -> select
//   moved outside / lifted outside           -> deselect
//   lifted inside                            -> release
//   a bomb's 1000 ms countdown timer         -> bombTick (by piece id: pieces move)
//   a fall into row 6 ends (PieceMove::intoBottomRow, or a new piece in row 6)
//                                            -> landedInBottomRow
//   the 1000 ms clock ("VEZ-OZU")            -> clockTick
// A result's `ended` (or BudgetStep::spent of the clock) means the game is over: the scene
// pauses the countdowns, hands `tablaPartida()` to its context and shows the end.

#include <memory>
#include <optional>
#include <vector>

#include "game/rules/board.h"
#include "game/rules/budget.h"
#include "game/rules/random_source.h"
#include "game/rules/tabla_partida.h"

namespace quobs {

/// `modo` 0, the time mode.
inline constexpr int kModoVezOzu = 0;
/// `modo` 1, the moves mode.
inline constexpr int kModoVudOvir = 1;

/// The power-up armed when a piece is touched; the power-up bar owns it and passes it in.
enum class Armed { none, atomize, clone };

/// What starts a game.
struct PartidaConfig {
  /// 0 "VEZ-OZU" or 1 "VUD-OVIR".
  int modo = kModoVezOzu;
  /// `tiempo` (time mode) or `movimiento` (moves mode) of the cached global row.
  int budget = 0;
  /// `premio_caja` of the cached global row: bonus seconds or moves spent first.
  int premioCaja = 0;
};

/// The score step `sumaPuntos`.
struct ScoreStep {
  /// The change asked for.
  int delta = 0;
  /// `puntosPartida` after the step.
  int puntosPartida = 0;
  /// The move spent ("VUD-OVIR" only; in "VEZ-OZU" none).
  std::optional<BudgetStep> move;
};

/// A removal (group, combo, atomize, blast): what died, the score step, the refill.
struct Removal {
  Destruction destruction;
  ScoreStep score;
  Refill refill;
  /// This removal spent the last move: the board is refilled and the game has ended.
  bool ended = false;
};

/// What a release on a piece did.
enum class ReleaseKind {
  /// Touches are blocked or the game is over: nothing happened.
  ignored,
  /// A bomb was set off by touch.
  bombTouch,
  /// Atomize removed the touched piece; the power-up bar spends it and disarms.
  atomizeUse,
  /// Clone is armed: the power-up bar acts with `touchedKind`; the board is unchanged.
  cloneUse,
  /// A group or combo was removed.
  groupRemoval,
  /// A lone piece: the error (sound, jump, red flash); the selection is cleared.
  error,
};

/// The result of `release`.
struct ReleaseOutcome {
  ReleaseKind kind = ReleaseKind::ignored;
  /// The kind of the touched piece.
  HatKind touchedKind = HatKind::green;
  /// groupRemoval: the removal was a combo.
  bool combo = false;
  /// groupRemoval: pieces marked before the removal.
  int groupSize = 0;
  /// bombTouch: the power-up a bomb disarms without spending (atomize first, else clone).
  Armed disarm = Armed::none;
  /// bombTouch, atomizeUse (none when the piece could not be removed), groupRemoval.
  std::optional<Removal> removal;
};

/// The result of a countdown tick of a bomb.
struct BombTickOutcome {
  BombTick tick;
  /// The bomb went off: the power-up it disarms (atomize first, else clone).
  Armed disarm = Armed::none;
  /// The bomb went off: its blast.
  std::optional<Removal> blast;
};

/// A defused bomb and its column closing over it.
struct DefusedBomb {
  /// The defused bomb, as it was.
  Piece bomb;
  /// Its column closing over it.
  Refill refill;
};

/// One game of either mode, from the initial board to its end.
class Partida {
 public:
  /// A new game: fresh tally, the budget of the mode and the initial board drawn from
  /// random, which must outlive the game.
  Partida(const PartidaConfig& config, RandomSource& random);

  /// The mode, 0 or 1.
  int modo() const { return modo_; }
  /// The board, for reading and for the power-up operations.
  Board& board() { return board_; }
  const Board& board() const { return board_; }
  /// The tally.
  TablaPartida& tabla() { return *tabla_; }
  const TablaPartida& tabla() const { return *tabla_; }
  /// The tally as handed to the scene context at the end; the same record as `tabla`.
  std::shared_ptr<TablaPartida> tablaPartida() const { return tabla_; }
  /// The budget.
  const Budget& budget() const { return budget_; }
  /// Whether the game has ended.
  bool ended() const { return ended_; }

  /// Touch began or moved back inside the piece in cell: selects its group unless a
  /// power-up is armed, the piece is a bomb, touches are blocked or the game is over.
  /// Returns the cells newly marked.
  CellList select(Cell cell, Armed armed);
  /// The finger left the piece or was lifted outside it: `clearMarks`.
  void deselect();
  /// The finger was lifted over the piece in cell it went down on (see ReleaseKind for the
  /// cases, taken in the order bomb, atomize, clone, group of two or more, error).
  ReleaseOutcome release(Cell cell, Armed armed);

  /// A countdown tick of the bomb with pieceId; on the eleventh the bomb goes off
  /// (`clearMarks`, `blastBomb`, `destroyMarked`, `refillBoard`). A bomb no longer on the board,
  /// or a game over: a tick that changes nothing.
  BombTickOutcome bombTick(int pieceId, Armed armed);
  /// A fall into the bottom row of column i ended: a bomb now there is defused and counted
  /// in `bombsDesactive`. None when the piece there is no bomb or the game is over.
  std::optional<DefusedBomb> landedInBottomRow(int i);

  /// A second of the clock ("VEZ-OZU"): the bonus first, then the budget; ends the game when
  /// the budget is used up. After the end: a step that changes nothing.
  BudgetStep clockTick();
  /// Removes the one piece in cell, as atomize does (one point; a move in "VUD-OVIR").
  /// A bomb or a game over: none.
  std::optional<Removal> removeOne(Cell cell);
  /// Defuses the bomb in cell without counting it in `bombsDesactive` (the desactive
  /// power-up). Not a bomb: none.
  std::optional<DefusedBomb> defuse(Cell cell);
  /// Desactive: walks the grid once and defuses every bomb found, none counted in
  /// `bombsDesactive`. A bomb that drops into a cell already walked, or that a refill brings
  /// in, stays. Returns each defuse in walk order.
  std::vector<DefusedBomb> desactiveAllBombs();
  /// `endGame`: no piece acts any more and the selection is cleared. Runs once; the scene
  /// sets its context's `TablaPartida` to `tablaPartida()`.
  void endGame();

 private:
  // `destroyMarked`, `sumaPuntos`, `refillBoard`, and `endGame` after the last move.
  Removal destroyAndRefill();
  // `sumaPuntos`: the score changes by d, never below 0; in "VUD-OVIR" a move is spent.
  ScoreStep sumaPuntos(int d);
  Removal groupRemoval(ReleaseOutcome& outcome);
  Removal blast(Cell cell);

  int modo_;
  std::shared_ptr<TablaPartida> tabla_;
  Budget budget_;
  Board board_;
  bool ended_ = false;
};

}  // namespace quobs
