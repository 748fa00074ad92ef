#include "game/rules/board.h"

#include <algorithm>

namespace quobs {
namespace {

// Column-major index from 1-based cells: {1, 1} is 0, {1, 2} is 1 and {2, 1} is kBoardSize. There
// is no range check, so callers test onBoard() first where a cell may lie outside.
constexpr int indexOf(Cell cell) { return (cell.i - 1) * kBoardSize + (cell.j - 1); }

bool contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool Refill::fallsIntoBottomRow(int i) const {
  for (const auto& move : moves) {
    if (move.i == i && move.intoBottomRow()) return true;
  }
  // A new piece reaches the bottom row only by dropping there, when its whole column went.
  for (const auto& piece : entered) {
    if (piece.i == i && piece.j == kBoardSize) return true;
  }
  return false;
}

// Gives every cell a green piece with its own id, without drawing from random or touching the
// tally; fillInitial() deals the real pieces.
Board::Board(TablaPartida& tally, RandomSource& random, int modo)
    : tally_(tally), random_(random), modo_(modo) {
  for (int i = 1; i <= kBoardSize; ++i) {
    for (int j = 1; j <= kBoardSize; ++j) cellRef({i, j}) = newPiece({i, j}, HatKind::green);
  }
}

void Board::fillInitial() {
  for (int i = 1; i <= kBoardSize; ++i) {
    for (int j = 1; j <= kBoardSize; ++j) createMrHat({i, j});
  }
}

const Piece& Board::at(Cell cell) const { return grid_[indexOf(cell)]; }

Piece& Board::cellRef(Cell cell) { return grid_[indexOf(cell)]; }

// Searches by id because pieces change cells; nullopt means the piece has left the board.
std::optional<Cell> Board::find(int id) const {
  for (const auto& piece : grid_) {
    if (piece.id == id) return piece.cell();
  }
  return std::nullopt;
}

Piece Board::newPiece(Cell cell, HatKind kind) {
  Piece piece;
  piece.id = nextId_++;
  piece.i = cell.i;
  piece.j = cell.j;
  piece.kind = kind;
  return piece;
}

// Overwrites the cell without uncounting a bomb that stood there, so the caller must already have
// lowered the tally.
const Piece& Board::createMrHat(Cell cell) {
  const int roll = random_.range(1, dieSize());
  HatKind kind;
  // A 5 makes a bomb only below the per-game limit and above the bottom row. Otherwise it falls
  // through to the colour roll, so a 5 in the bottom row still gives a hat.
  if (roll == 5 && tally_.numeroTotalDeBombasGame < TablaPartida::BOMBASPORGAME &&
      cell.j != kBoardSize) {
    kind = HatKind::bomba;
    ++tally_.numeroTotalDeBombasGame;
  } else {
    // Every piece that is not a bomb takes a second roll among the four colours.
    kind = static_cast<HatKind>(random_.range(1, 4));
  }
  Piece& slot = cellRef(cell);
  slot = newPiece(cell, kind);
  return slot;
}

// Keeps the bomb count in step with the grid: replacing a bomb with a bomb subtracts one and adds
// one.
const Piece& Board::place(Cell cell, HatKind kind) {
  Piece& slot = cellRef(cell);
  if (slot.isBomb() && tally_.numeroTotalDeBombasGame > 0) --tally_.numeroTotalDeBombasGame;
  if (kind == HatKind::bomba) ++tally_.numeroTotalDeBombasGame;
  slot = newPiece(cell, kind);
  return slot;
}

// Returns only newly marked cells. If the starting cell was already marked it is left out of the
// list, but the group still spreads from it.
CellList Board::markGroup(Cell cell) {
  CellList added;
  Piece& piece = cellRef(cell);
  // A bomb belongs to no group.
  if (piece.isBomb()) return added;
  if (!piece.isMarkedToDestroy) {
    piece.isMarkedToDestroy = true;
    added.push(cell);
  }
  markGroupFrom(cell, piece.kind, added);
  // Squares could be looked for after every recursive step as well; marks only grow and stay
  // within the group until a square is found, so one look at the end finds the same squares.
  checkCombo(&added);
  return added;
}

void Board::markGroupFrom(Cell cell, HatKind kind, CellList& added) {
  const Cell neighbours[] = {
      {cell.i - 1, cell.j}, {cell.i + 1, cell.j}, {cell.i, cell.j - 1}, {cell.i, cell.j + 1}};
  for (Cell next : neighbours) {
    if (!onBoard(next)) continue;
    Piece& piece = cellRef(next);
    // Marking before recursing ends the recursion, since a marked piece is not entered again.
    if (piece.isMarkedToDestroy || piece.kind != kind) continue;
    piece.isMarkedToDestroy = true;
    added.push(next);
    markGroupFrom(next, kind, added);
  }
}

// Looks for 2 by 2 squares of marked pieces, such as {2, 3}, {3, 3}, {2, 4} and {3, 4}, then marks
// every piece of the upper-left piece's kind. Only the marks are compared, not the kinds of the
// four. The combo flag is overwritten on each call, so finding no square clears it.
bool Board::checkCombo(CellList* added) {
  bool found = false;
  // A colour once spread is all marked; a second square of it would mark nothing more.
  std::array<bool, 6> spread{};
  // Both loops stop one short of the edge because the square reaches i + 1 and j + 1.
  for (int i = 1; i < kBoardSize; ++i) {
    for (int j = 1; j < kBoardSize; ++j) {
      if (!at({i, j}).isMarkedToDestroy || !at({i + 1, j}).isMarkedToDestroy ||
          !at({i, j + 1}).isMarkedToDestroy || !at({i + 1, j + 1}).isMarkedToDestroy) {
        continue;
      }
      found = true;
      const HatKind kind = at({i, j}).kind;
      if (spread[static_cast<int>(kind)]) continue;
      spread[static_cast<int>(kind)] = true;
      for (auto& piece : grid_) {
        if (piece.kind != kind || piece.isMarkedToDestroy) continue;
        piece.isMarkedToDestroy = true;
        if (added != nullptr) added->push(piece.cell());
      }
    }
  }
  tally_.isCombo = found;
  return found;
}

void Board::markOne(Cell cell) { cellRef(cell).isMarkedToDestroy = true; }

void Board::clearMarks() {
  for (auto& piece : grid_) piece.isMarkedToDestroy = false;
}

int Board::countMarked() const {
  return static_cast<int>(std::count_if(grid_.begin(), grid_.end(),
                                        [](const Piece& piece) { return piece.isMarkedToDestroy; }));
}

// Returns copies of the marked pieces and leaves the grid as it is for refillBoard(). Five marked
// hats give a delta of +5; a blast that catches eight hats gives -8, as the bomb itself counts 0.
Destruction Board::destroyMarked() {
  Destruction result;
  // The grid is stored in walk order: column by column, top to bottom.
  for (const auto& piece : grid_) {
    if (!piece.isMarkedToDestroy) continue;
    RemovedPiece removed{piece, 0, 0};
    // Each removed piece uses two draws, force then torque, which shifts every later draw of a
    // seeded game.
    removed.forceX = random_.range(-20, 20);
    removed.torque = random_.range(-12, 12);
    if (piece.isDestroyByBomb) {
      result.delta -= 1;
    } else if (!piece.isBomb()) {
      result.delta += 1;
    }
    if (piece.isBomb() && tally_.numeroTotalDeBombasGame >= 1) {
      result.flashBomb = true;
      --tally_.numeroTotalDeBombasGame;
    }
    result.removed.push_back(removed);
  }
  return result;
}

// Closes each marked cell by dropping the column above it and entering a new piece at row 1. With
// rows 2 and 3 of a column marked, the piece from row 1 is reported as one move from 1 to 3, and
// the two new pieces end in rows 2 and 1.
Refill Board::refillBoard() {
  std::vector<int> enteredIds;
  std::vector<int> movedIds;
  std::vector<int> movedFrom;

  auto enter = [&](int i) { enteredIds.push_back(createMrHat({i, 1}).id); };
  // The piece of (i, k − 1) moves into (i, k); a piece that moves again keeps its first row.
  auto drop = [&](int i, int k) {
    Piece moving = at({i, k - 1});
    // New pieces that drop further are reported only as entered, at their final cell, and not as
    // moves.
    if (!contains(enteredIds, moving.id) && !contains(movedIds, moving.id)) {
      movedIds.push_back(moving.id);
      movedFrom.push_back(moving.j);
    }
    moving.j = k;
    cellRef({i, k}) = moving;
  };

  // The top row has nothing above it to drop, and must be replaced first so that no marked piece
  // is carried down from it.
  for (int i = 1; i <= kBoardSize; ++i) {
    if (at({i, 1}).isMarkedToDestroy) enter(i);
  }
  // Top to bottom, so every cell above the one being closed already holds an unmarked piece.
  for (int j = 2; j <= kBoardSize; ++j) {
    for (int i = 1; i <= kBoardSize; ++i) {
      if (!at({i, j}).isMarkedToDestroy) continue;
      // Works upwards from the gap so each piece is copied before its own cell is overwritten.
      for (int k = j; k >= 2; --k) drop(i, k);
      enter(i);
    }
  }

  Refill result;
  for (std::size_t n = 0; n < movedIds.size(); ++n) {
    // The search finds every moved id, because only marked pieces are lost and a moved piece is
    // unmarked.
    const Cell now = *find(movedIds[n]);
    result.moves.push_back({movedIds[n], now.i, movedFrom[n], now.j});
  }
  for (int id : enteredIds) result.entered.push_back(at(*find(id)));
  return result;
}

// Marks the bomb and its neighbours, three of them in a corner. Other bombs are spared, so blasts
// do not chain.
void Board::blastBomb(Cell cell) {
  cellRef(cell).isMarkedToDestroy = true;
  for (int di = -1; di <= 1; ++di) {
    for (int dj = -1; dj <= 1; ++dj) {
      const Cell next{cell.i + di, cell.j + dj};
      if ((di == 0 && dj == 0) || !onBoard(next)) continue;
      Piece& piece = cellRef(next);
      if (piece.isBomb()) continue;
      piece.isMarkedToDestroy = true;
      piece.isDestroyByBomb = true;
    }
  }
}

// Replaces a bomb without a blast or score; on any other piece it does nothing. Old marks are
// cleared first, or the refill would remove those pieces too.
Refill Board::desactiveBomb(Cell cell) {
  if (!at(cell).isBomb()) return {};
  // Lowered before the refill, so the new piece's roll sees the freed place and may itself be a
  // bomb.
  if (tally_.numeroTotalDeBombasGame >= 1) --tally_.numeroTotalDeBombasGame;
  clearMarks();
  cellRef(cell).isMarkedToDestroy = true;
  return refillBoard();
}

// Advances the countdown only; the caller carries out the blast when goesOff is true. That happens
// on one tick per bomb, since later calls return an empty tick.
BombTick Board::tickBomb(Cell cell) {
  Piece& bomb = cellRef(cell);
  if (!bomb.isBomb() || bomb.bombTicks >= kBombTicks) return {};
  ++bomb.bombTicks;
  BombTick tick;
  tick.goesOff = bomb.bombTicks == kBombTicks;
  tick.shown = tick.goesOff ? 0 : kBombTicks - bomb.bombTicks;
  tick.darkRed = kBombTicks - bomb.bombTicks <= kBombDarkRedFrom;
  return tick;
}

std::vector<Relocation> Board::shuffleBoard() {
  constexpr int kCells = kBoardSize * kBoardSize;
  // slotOf[s] is the grid index of the piece dealt into slot s; -1 while the slot is free.
  std::array<int, kCells> slotOf;
  slotOf.fill(-1);
  // Each piece takes a random slot or, if taken, the nearest free one after it, then before it.
  // With slots 4 and 5 taken, a draw of slot 4 gives 6. A free slot remains because fewer than
  // kCells pieces have been dealt.
  for (int piece = 0; piece < kCells; ++piece) {
    int slot = random_.range(1, kCells) - 1;
    if (slotOf[slot] != -1) {
      int free = -1;
      for (int s = slot + 1; s < kCells && free == -1; ++s) {
        if (slotOf[s] == -1) free = s;
      }
      for (int s = slot - 1; s >= 0 && free == -1; --s) {
        if (slotOf[s] == -1) free = s;
      }
      slot = free;
    }
    slotOf[slot] = piece;
  }
  // A copy is needed because the loop overwrites grid cells whose pieces are still to be moved.
  const std::array<Piece, kCells> before = grid_;
  std::vector<Relocation> moved;
  for (int piece = 0; piece < kCells; ++piece) {
    const int target = slotOf[piece];
    Piece moving = before[piece];
    const Cell from = moving.cell();
    // Inverse of indexOf: index kBoardSize becomes column 2, row 1.
    moving.i = target / kBoardSize + 1;
    moving.j = target % kBoardSize + 1;
    grid_[target] = moving;
    if (!(moving.cell() == from)) moved.push_back({moving.id, from, moving.cell()});
  }
  return moved;
}

// Uses a mark of its own, so conversion does not disturb pieces marked for destruction.
CellList Board::markToConvert(HatKind kind) {
  CellList eggs;
  for (auto& piece : grid_) {
    if (piece.kind != kind) continue;
    piece.isMarkedToConvert = true;
    eggs.push(piece.cell());
  }
  return eggs;
}

// Without a kind it only clears the conversion marks. Bombs are neither converted nor created,
// which keeps the tally right, but the returned list holds every cell that was marked, changed or
// not.
CellList Board::convertQuobs(std::optional<HatKind> kind) {
  CellList eggs;
  for (auto& piece : grid_) {
    if (!piece.isMarkedToConvert) continue;
    piece.isMarkedToConvert = false;
    if (kind && !piece.isBomb() && *kind != HatKind::bomba) piece.kind = *kind;
    eggs.push(piece.cell());
  }
  return eggs;
}

}  // namespace quobs
