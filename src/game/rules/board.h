#pragma once
// The board as plain rules: the 6 by 6 grid, groups and combos, removal, refill, bombs.
// It decides; the game scene draws and animates what each operation returns.

#include <array>
#include <optional>
#include <vector>

#include "game/rules/hat_kind.h"
#include "game/rules/piece.h"
#include "game/rules/random_source.h"
#include "game/rules/tabla_partida.h"

namespace quobs {

/// A piece taken off the board by `destroyMarked`, as it was, with the kick its flying hat gets.
struct RemovedPiece {
  Piece piece;
  /// Horizontal force on the hat (the vertical one is −50), −20 to 20.
  int forceX = 0;
  /// Torque on the hat, −12 to 12.
  int torque = 0;
};

/// What `destroyMarked` removed, in walk order (column by column, top to bottom).
struct Destruction {
  std::vector<RemovedPiece> removed;
  /// The change of points: −1 per piece caught by a blast, +1 per other non-bomb, 0 per bomb.
  int delta = 0;
  /// A bomb died while bombs were counted on the board: the scene runs `flashBomb`.
  bool flashBomb = false;
};

/// A piece already on the board dropping to a lower cell of its column.
struct PieceMove {
  int id = 0;
  int i = 1;
  int fromJ = 1;
  int toJ = 1;
  /// The fall ends in the bottom row: when it lands the scene calls the landing check.
  bool intoBottomRow() const { return toJ == kBoardSize; }
};

/// What `refillBoard` did: each moved piece once with its final row, and the new pieces in
/// the order they were created (each in front of the ones before), already in their final
/// cells. A new piece enters at the top of its column and falls into its cell.
struct Refill {
  std::vector<PieceMove> moves;
  /// A new piece in row 6 dropped there (its whole column went) and lands like a moved one.
  std::vector<Piece> entered;
  /// Whether nothing moved and nothing entered.
  bool empty() const { return moves.empty() && entered.empty(); }
  /// Whether a piece (moved or new) falls into the bottom row of column i.
  bool fallsIntoBottomRow(int i) const;
};

/// A piece sent to another cell by a shuffle.
struct Relocation {
  int id = 0;
  Cell from;
  Cell to;
};

/// One tick of a bomb's countdown.
struct BombTick {
  /// The number the countdown text shows after the tick (10 down to 1); 0 once it goes off.
  int shown = 0;
  /// The countdown shows dark red (0.8, 0, 0) from 4 down.
  bool darkRed = false;
  /// The eleventh tick: the bomb goes off now.
  bool goesOff = false;
};

/// The grid, always holding one piece in every cell. Counts its bombs in the tally.
class Board {
 public:
  /// An empty-state board for `modo` (0 "VEZ-OZU", 1 "VUD-OVIR"): every cell holds a green
  /// placeholder until `fillInitial` or `place` puts real pieces there. tally and random must
  /// outlive the board.
  Board(TablaPartida& tally, RandomSource& random, int modo);

  /// Builds the initial board with `createMrHat`, column 1 first, rows 1 to 6 in a column.
  void fillInitial();

  /// The piece in cell (on the board).
  const Piece& at(Cell cell) const;
  /// The cell of the piece with id, if that piece is on the board.
  std::optional<Cell> find(int id) const;
  /// The die size of this board's mode.
  int dieSize() const { return quobs::dieSize(modo_); }

  /// Creates the piece for cell with the die and the three-bomb limit and puts it there, in
  /// place of the piece that was there (which must be already removed or about to be).
  const Piece& createMrHat(Cell cell);

  /// Replaces the piece in cell with a new piece of kind, keeping the bomb count equal to
  /// the bombs on the board. For fixture boards and automation.
  const Piece& place(Cell cell, HatKind kind);

  /// Selects the group of the piece in cell: marks it, then every unmarked neighbour of its
  /// kind in the order left, right, up, down, recursively; then `checkCombo`. Returns the
  /// cells newly marked, in marking order. Running it again adds nothing.
  CellList markGroup(Cell cell);
  /// Looks at the 25 two-by-two squares: for each whose four pieces are marked, marks every
  /// piece of the kind of its top-left piece. Sets the tally's `isCombo` to whether a square
  /// was found. Newly marked cells are appended to added when given.
  bool checkCombo(CellList* added = nullptr);
  /// Marks the one piece in cell (atomize).
  void markOne(Cell cell);
  /// Every piece loses its mark.
  void clearMarks();
  /// The number of marked pieces.
  int countMarked() const;

  /// Takes every marked piece off (`deadHat`), keeping the marks for `refillBoard`; a dying
  /// bomb lowers the bomb count. Draws each hat's kick from the random source.
  Destruction destroyMarked();
  /// Closes the gaps left by marked pieces and brings in new pieces at the top, in the board's
  /// refill order (row 1 first, then rows 2 to 6 top to bottom, columns left to right), which the
  /// random draws follow. Afterwards no piece is marked; a second run at once does nothing.
  Refill refillBoard();

  /// Marks the bomb in cell and the eight cells around it that hold no bomb, those with
  /// `isDestroyByBomb`.
  void blastBomb(Cell cell);
  /// Defuses the bomb in cell: lowers the bomb count, clears the selection, marks the bomb and
  /// refills, so its column closes over it. Changes no points. Not a bomb: does nothing.
  Refill desactiveBomb(Cell cell);
  /// Advances the countdown of the bomb in cell by one tick (see BombTick).
  BombTick tickBomb(Cell cell);

  // Operations the power-ups act through.

  /// Mixed: deals the 36 pieces into 36 slots (a drawn slot, else the next free one after
  /// it, else the nearest free one before it) and sends the k-th piece in grid order to the
  /// cell of the piece in slot k. Kinds, ids and marks travel with the pieces; returns every
  /// piece that changed cell.
  std::vector<Relocation> shuffleBoard();
  /// Clone, first touch: every piece of kind becomes an egg (`isMarkedToConvert`). Returns
  /// their cells in grid order.
  CellList markToConvert(HatKind kind);
  /// Clone, second touch or disarm: every egg becomes of kind (none: stays its own kind) and
  /// stops being an egg. Returns the cells of the eggs in grid order.
  CellList convertQuobs(std::optional<HatKind> kind);

 private:
  Piece& cellRef(Cell cell);
  Piece newPiece(Cell cell, HatKind kind);
  void markGroupFrom(Cell cell, HatKind kind, CellList& added);

  TablaPartida& tally_;
  RandomSource& random_;
  int modo_;
  int nextId_ = 1;
  // Column-major, the board's walk order: index (i − 1) * 6 + (j − 1).
  std::array<Piece, kBoardSize * kBoardSize> grid_{};
};

}  // namespace quobs
