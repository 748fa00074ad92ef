#include "game/rules/tutorial_board.h"

#include <algorithm>

namespace quobs {

TutoBoard::TutoBoard(std::vector<TutoPiece> pieces) : pieces_(std::move(pieces)), floorOfColumn_(kBoardSize + 1, 0) {
  // Pieces settle onto the lowest row their column started with, not the board's bottom.
  for (const TutoPiece& p : pieces_) floorOfColumn_[p.cell.i] = std::max(floorOfColumn_[p.cell.i], p.cell.j);
}

TutoBoard TutoBoard::tutorial1() {
  return TutoBoard({{.kind = HatKind::red, .cell = {3, 3}}, {.kind = HatKind::red, .cell = {4, 3}}});
}

TutoBoard TutoBoard::tutorial2() {
  constexpr HatKind R = HatKind::red, O = HatKind::orange, B = HatKind::blue;
  constexpr HatKind rows[4][4] = {{R, O, B, R}, {O, R, R, B}, {O, R, R, B}, {R, O, B, R}};
  std::vector<TutoPiece> pieces;
  for (int j = 2; j <= 5; ++j) {
    for (int i = 2; i <= 5; ++i) {
      TutoPiece p{.kind = rows[j - 2][i - 2], .cell = {i, j}};
      const bool central = i >= 3 && i <= 4 && j >= 3 && j <= 4;
      p.locked = !central;
      // The red corners stay in colour; the locked orange and blue pieces wait in grey.
      if (!central && p.kind != R) {
        p.filter = TutoFilter::greyed;
        p.noFall = true;
      }
      pieces.push_back(p);
    }
  }
  return TutoBoard(std::move(pieces));
}

void TutoBoard::select(HatKind kind) {
  for (TutoPiece& p : pieces_) {
    if (p.removed || p.kind != kind) continue;
    p.marked = true;
    if (p.filter != TutoFilter::none) p.filter = TutoFilter::cleared;
  }
}

void TutoBoard::unselect(HatKind kind) {
  for (TutoPiece& p : pieces_) {
    if (p.removed || p.kind != kind) continue;
    p.marked = false;
    if (p.filter == TutoFilter::cleared) p.filter = TutoFilter::greyed;
  }
}

TutoStep TutoBoard::touch(int index, TutoTouch phase, bool inside) {
  TutoStep step;
  if (index < 0 || index >= static_cast<int>(pieces_.size())) return step;
  const TutoPiece& piece = pieces_[index];

  if (phase == TutoTouch::began) {
    // One touch at a time; a locked or removed piece lets the touch through.
    if (touched_ >= 0 || piece.removed || piece.locked) return step;
    touched_ = index;
    inside_ = true;
    select(piece.kind);
    step.consumed = step.takeFocus = step.changed = true;
    return step;
  }
  if (index != touched_) return step;
  step.consumed = true;

  if (phase == TutoTouch::moved) {
    if (inside == inside_) return step;
    inside_ = inside;
    if (inside) {
      select(piece.kind);
    } else {
      unselect(piece.kind);
    }
    step.changed = true;
    return step;
  }

  touched_ = -1;
  step.releaseFocus = true;
  if (phase == TutoTouch::ended && inside) {
    TutoStep released = release(index);
    released.consumed = step.consumed;
    released.releaseFocus = true;
    return released;
  }
  // A finger lifted away from the piece without a move in between still leaves it: nothing stays
  // selected once the touch is over.
  if (inside_) {
    unselect(piece.kind);
    step.changed = true;
  }
  inside_ = false;
  return step;
}

TutoStep TutoBoard::release(int index) {
  TutoStep step;
  step.changed = true;
  const HatKind kind = pieces_[index].kind;
  for (int k = 0; k < static_cast<int>(pieces_.size()); ++k) {
    TutoPiece& p = pieces_[k];
    if (p.removed) continue;
    if (p.kind == kind) {
      p.removed = true;
      p.marked = false;
      ++removedCount_;
      step.removed.push_back(k);
    } else {
      p.filter = TutoFilter::cleared;
      p.locked = false;
    }
  }
  if (!pieces_[index].noFall) step.drops = settle();
  step.finished = removedCount_ == static_cast<int>(pieces_.size());
  return step;
}

std::vector<TutoDrop> TutoBoard::settle() {
  std::vector<TutoDrop> drops;
  for (int column = 1; column <= kBoardSize; ++column) {
    // The column's pieces from the bottom up keep their order and close the gaps.
    std::vector<int> stack;
    for (int k = 0; k < static_cast<int>(pieces_.size()); ++k) {
      if (!pieces_[k].removed && pieces_[k].cell.i == column) stack.push_back(k);
    }
    std::sort(stack.begin(), stack.end(), [this](int a, int b) { return pieces_[a].cell.j > pieces_[b].cell.j; });
    int row = floorOfColumn_[column];
    for (int k : stack) {
      if (pieces_[k].cell.j != row) {
        pieces_[k].cell.j = row;
        drops.push_back({k, row});
      }
      --row;
    }
  }
  return drops;
}

}  // namespace quobs
