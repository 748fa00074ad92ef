#pragma once
// A cell of the 6 by 6 grid and the rule state of the piece in it.

#include <array>
#include <cstddef>
#include <string_view>

#include "game/rules/hat_kind.h"

namespace quobs {

/// Columns and rows of the board.
inline constexpr int kBoardSize = 6;

/// A cell: i the column, 1 to 6 from the left; j the row, 1 to 6 from the top (6 is the bottom).
struct Cell {
  int i = 1;
  int j = 1;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// Whether cell lies on the board.
constexpr bool onBoard(Cell cell) {
  return cell.i >= 1 && cell.i <= kBoardSize && cell.j >= 1 && cell.j <= kBoardSize;
}

/// Ticks of a bomb's countdown timer: ten show 10 down to 1, the eleventh sets it off.
inline constexpr int kBombTicks = 11;
/// From this number down a bomb's countdown shows dark red.
inline constexpr int kBombDarkRedFrom = 4;

/// The rule state of one piece. Display objects find their piece by `id`.
struct Piece {
  /// Unique within a board; a piece keeps it while it drops, a new piece gets a new one.
  int id = 0;
  /// Its cell; `j` grows by 1 each time the piece drops one row.
  int i = 1;
  int j = 1;
  HatKind kind = HatKind::green;
  /// In the current selection or about to be removed.
  bool isMarkedToDestroy = false;
  /// Caught in a bomb's blast: its removal costs a point.
  bool isDestroyByBomb = false;
  /// An egg waiting for a clone conversion.
  bool isMarkedToConvert = false;
  /// Countdown ticks this bomb has had (0 to 11).
  int bombTicks = 0;

  /// Whether the piece is a bomb.
  bool isBomb() const { return kind == HatKind::bomba; }
  /// Its cell.
  Cell cell() const { return {i, j}; }
  /// Its `hatType`.
  std::string_view type() const { return quobs::hatType(kind); }
};

/// Up to 36 cells in the order they were added; fixed storage, so the per-move selection
/// allocates nothing.
class CellList {
 public:
  /// Appends cell; a list holds at most one entry per board cell.
  void push(Cell cell) { cells_[size_++] = cell; }
  /// Number of cells held.
  std::size_t size() const { return size_; }
  /// Whether the list is empty.
  bool empty() const { return size_ == 0; }
  /// The index-th cell added.
  Cell operator[](std::size_t index) const { return cells_[index]; }
  /// Iteration in the order of adding.
  const Cell* begin() const { return cells_.data(); }
  const Cell* end() const { return cells_.data() + size_; }

 private:
  std::array<Cell, kBoardSize * kBoardSize> cells_{};
  std::size_t size_ = 0;
};

}  // namespace quobs
