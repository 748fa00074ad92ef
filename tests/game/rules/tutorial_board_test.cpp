/*
 * Plays the two tutorial boards through sequences of touches and checks which pieces react, light
 * up, disappear and fall. Each touch gives a piece index, a phase and whether the finger is over
 * the piece, and returns a step with what was removed, what dropped and whether the tutorial
 * ended. A press selects a whole colour and a release over the piece removes it. On tutorial2 the
 * reds must go first, because their removal unlocks the other colours, so later tests start with
 * that move. Pieces are looked up by cell, since drops change where they stand.
 */
#include "game/rules/tutorial_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quobs {
namespace {

// Index of the piece at (i, j), or -1.
int at(const TutoBoard& board, int i, int j) {
  const auto& ps = board.pieces();
  for (int k = 0; k < static_cast<int>(ps.size()); ++k) {
    // Removed pieces stay in the list with a flag, so a cell match alone could return one that is
    // gone.
    if (!ps[k].removed && ps[k].cell == Cell{i, j}) return k;
  }
  return -1;
}

// The pointers refer to the board's pieces and are not copies, so callers fetch them anew after
// each touch.
std::vector<const TutoPiece*> ofKind(const TutoBoard& board, HatKind kind) {
  std::vector<const TutoPiece*> out;
  for (const TutoPiece& p : board.pieces()) {
    if (!p.removed && p.kind == kind) out.push_back(&p);
  }
  return out;
}

TutoStep tap(TutoBoard& board, int index) {
  board.touch(index, TutoTouch::began, true);
  // Only the release's step is returned, because that is where removals, drops and the end are
  // reported.
  return board.touch(index, TutoTouch::ended, true);
}

// The first move of tutorial2: a central red piece pressed and released.
TutoStep removeReds(TutoBoard& board) { return tap(board, at(board, 3, 3)); }

TEST(Tutorial2, LockedPiecesIgnoreTouchesBeforeTheFirstRemoval) {
  // A greyed orange, a greyed blue and a red corner.
  for (Cell cell : {Cell{2, 3}, Cell{4, 2}, Cell{2, 2}, Cell{5, 5}}) {
    SCOPED_TRACE(std::to_string(cell.i) + "," + std::to_string(cell.j));
    TutoBoard board = TutoBoard::tutorial2();
    // This is a copy of the whole list, so the comparison below catches a change in any compared
    // field of any piece.
    const auto before = board.pieces();
    const int k = at(board, cell.i, cell.j);
    EXPECT_FALSE(board.touch(k, TutoTouch::began, true).consumed);
    EXPECT_FALSE(board.touch(k, TutoTouch::ended, true).consumed);
    EXPECT_EQ(board.pieces(), before);
  }
}

TEST(Tutorial2, TheStartingBoardGreysOnlyTheLockedOrangeAndBluePieces) {
  const TutoBoard board = TutoBoard::tutorial2();
  ASSERT_EQ(board.pieces().size(), 16u);
  for (const TutoPiece& p : board.pieces()) {
    // The board fills columns and rows 2 to 5. Its middle four cells are the only unlocked ones;
    // the red corners are locked too but keep their colour, which leaves eight greyed pieces.
    const bool central = p.cell.i >= 3 && p.cell.i <= 4 && p.cell.j >= 3 && p.cell.j <= 4;
    EXPECT_EQ(p.locked, !central);
    EXPECT_EQ(p.greyed(), !central && p.kind != HatKind::red);
    EXPECT_EQ(p.noFall, p.greyed());
  }
}

TEST(Tutorial2, ACentralRedSelectsAllEightRedsAndItsReleaseRemovesThemAndDropsTheRest) {
  TutoBoard board = TutoBoard::tutorial2();
  // The press already selects the locked red corners along with the centre, but nothing is removed
  // until the release.
  board.touch(at(board, 4, 4), TutoTouch::began, true);
  for (const TutoPiece& p : board.pieces()) {
    EXPECT_EQ(p.marked, p.kind == HatKind::red) << p.cell.i << "," << p.cell.j;
    if (p.kind != HatKind::red) {
      EXPECT_TRUE(p.greyed());
    }
  }

  const TutoStep step = board.touch(at(board, 4, 4), TutoTouch::ended, true);
  EXPECT_EQ(step.removed.size(), 8u);
  EXPECT_FALSE(step.finished);
  EXPECT_EQ(board.removedCount(), 8);
  // Columns 2 and 5 drop rows 3 and 4 by one; columns 3 and 4 drop row 2 by two.
  EXPECT_EQ(step.drops.size(), 6u);
  // After the drops each colour forms a 2 × 2 block on rows 4 and 5, orange on the left and blue
  // on the right.
  for (int i : {2, 3}) {
    for (int j : {4, 5}) EXPECT_EQ(board.pieces()[at(board, i, j)].kind, HatKind::orange) << i << "," << j;
  }
  for (int i : {4, 5}) {
    for (int j : {4, 5}) EXPECT_EQ(board.pieces()[at(board, i, j)].kind, HatKind::blue) << i << "," << j;
  }
  for (const TutoPiece& p : board.pieces()) {
    if (p.removed) continue;
    EXPECT_EQ(p.filter, TutoFilter::cleared);
    EXPECT_FALSE(p.locked);
    EXPECT_FALSE(p.marked);
  }
}

TEST(Tutorial2, DraggingOffACentralRedAndReleasingOutsideRemovesNothing) {
  TutoBoard board = TutoBoard::tutorial2();
  const int k = at(board, 3, 4);
  board.touch(k, TutoTouch::began, true);
  // Moving off the piece comes first here, so the release finds the finger already outside.
  board.touch(k, TutoTouch::moved, false);
  const TutoStep step = board.touch(k, TutoTouch::ended, false);
  EXPECT_TRUE(step.removed.empty());
  EXPECT_EQ(board.removedCount(), 0);
  for (const TutoPiece& p : board.pieces()) {
    EXPECT_FALSE(p.marked);
    if (p.kind != HatKind::red) {
      EXPECT_TRUE(p.greyed());
    }
  }
  // The reds can still be removed.
  EXPECT_EQ(removeReds(board).removed.size(), 8u);
}

TEST(Tutorial2, LeavingAFreedColourGreysItAndTouchingItAgainShowsItInColour) {
  TutoBoard board = TutoBoard::tutorial2();
  // Without this step the orange pieces would still be locked and ignore every touch below.
  removeReds(board);
  const int k = at(board, 2, 5);  // orange
  board.touch(k, TutoTouch::began, true);
  for (const TutoPiece* p : ofKind(board, HatKind::orange)) EXPECT_EQ(p->filter, TutoFilter::cleared);
  // Out, back in and out again: the last position decides, and the grey stays after the release.
  board.touch(k, TutoTouch::moved, false);
  board.touch(k, TutoTouch::moved, true);
  board.touch(k, TutoTouch::moved, false);
  board.touch(k, TutoTouch::ended, false);
  for (const TutoPiece* p : ofKind(board, HatKind::orange)) {
    EXPECT_TRUE(p->greyed());
    EXPECT_FALSE(p->marked);
  }
  for (const TutoPiece* p : ofKind(board, HatKind::blue)) EXPECT_EQ(p->filter, TutoFilter::cleared);

  // Being greyed no longer blocks a touch once the lock is gone, and any orange piece brings back
  // all four.
  EXPECT_TRUE(board.touch(at(board, 3, 4), TutoTouch::began, true).consumed);
  for (const TutoPiece* p : ofKind(board, HatKind::orange)) {
    EXPECT_EQ(p->filter, TutoFilter::cleared);
    EXPECT_TRUE(p->marked);
  }
}

TEST(Tutorial2, EitherOrderOfTheLastTwoColoursEndsTheTutorialWithoutDrops) {
  // One pair starts with orange and the other with blue. Neither colour rests on the other, so
  // nothing can fall, and 8 + 4 + 4 makes 16 removed.
  for (auto [first, second] : {std::pair{Cell{2, 4}, Cell{4, 4}}, std::pair{Cell{5, 5}, Cell{3, 5}}}) {
    TutoBoard board = TutoBoard::tutorial2();
    removeReds(board);
    const TutoStep one = tap(board, at(board, first.i, first.j));
    EXPECT_EQ(one.removed.size(), 4u);
    EXPECT_TRUE(one.drops.empty());
    EXPECT_FALSE(one.finished);
    const TutoStep two = tap(board, at(board, second.i, second.j));
    EXPECT_EQ(two.removed.size(), 4u);
    EXPECT_TRUE(two.drops.empty());
    EXPECT_TRUE(two.finished);
    EXPECT_EQ(board.removedCount(), 16);
  }
}

TEST(Tutorial1, EitherPieceSelectsBothAndAReleaseOutsideLeavesThemReady) {
  TutoBoard board = TutoBoard::tutorial1();
  // Lifted away from the piece without a move in between: nothing removed, nothing left selected.
  board.touch(1, TutoTouch::began, true);
  EXPECT_TRUE(board.pieces()[0].marked && board.pieces()[1].marked);
  const TutoStep outside = board.touch(1, TutoTouch::ended, false);
  // The release still gives up the focus although it removes nothing, so the next tap can start
  // afresh.
  EXPECT_TRUE(outside.releaseFocus);
  EXPECT_TRUE(outside.removed.empty());
  EXPECT_FALSE(board.pieces()[0].marked || board.pieces()[1].marked);

  const TutoStep step = tap(board, 0);
  EXPECT_EQ(step.removed, (std::vector<int>{0, 1}));
  EXPECT_TRUE(step.finished);
}

TEST(TutoBoard, ASecondFingerAndTouchesOnRemovedPiecesAreIgnored) {
  TutoBoard board = TutoBoard::tutorial1();
  // The finger stays down on piece 0, which makes the touches on piece 1 a second finger's,
  // ignored in both phases.
  board.touch(0, TutoTouch::began, true);
  EXPECT_FALSE(board.touch(1, TutoTouch::began, true).consumed);
  EXPECT_FALSE(board.touch(1, TutoTouch::ended, true).consumed);
  // The first finger's release still removes both pieces, so the press below lands on one that is
  // gone.
  board.touch(0, TutoTouch::ended, true);
  EXPECT_FALSE(board.touch(0, TutoTouch::began, true).consumed);
  EXPECT_EQ(board.removedCount(), 2);
}

}  // namespace
}  // namespace quobs
