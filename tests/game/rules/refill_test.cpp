// refillBoard: which pieces drop how far, where the new ones end up, and that a refill
// leaves nothing to do for the next one.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/rules/board.h"
#include "game/rules/board_fixture.h"

namespace quobs {
namespace {

using testing::ScriptedRandom;

constexpr testing::Layout kPlain = {"......", "......", "......", "......", "......", "......"};

struct ColumnCase {
  const char* name;
  std::vector<int> markedRows;
  // Column 2 after the refill, top to bottom: 'A' to 'F' the pieces that stood in rows 1 to
  // 6, '1', '2', ... the new pieces in the order they were created.
  std::string expected;
};

class RefillColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(RefillColumn, DropsPiecesIntoTheGapsAndEntersNewOnes) {
  const ColumnCase& c = GetParam();
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, kPlain);
  std::map<int, char> label;
  std::map<char, int> originalRow;
  for (int j = 1; j <= 6; ++j) {
    label[board.at({2, j}).id] = static_cast<char>('A' + j - 1);
    originalRow[static_cast<char>('A' + j - 1)] = j;
  }
  const auto othersBefore = testing::ids(board);
  for (int j : c.markedRows) board.markOne({2, j});

  const Refill refill = board.refillBoard();
  for (std::size_t n = 0; n < refill.entered.size(); ++n) {
    label[refill.entered[n].id] = static_cast<char>('1' + n);
  }
  std::string column;
  for (int j = 1; j <= 6; ++j) column += label.at(board.at({2, j}).id);
  EXPECT_EQ(column, c.expected);

  // Every piece that changed row is reported once, from its old row to its new one; the new
  // pieces carry their final cells.
  std::size_t movedCount = 0;
  for (int j = 1; j <= 6; ++j) {
    const char piece = column[j - 1];
    if (piece >= '1' && piece <= '9') {
      EXPECT_EQ(refill.entered[piece - '1'].cell(), (Cell{2, j}));
      continue;
    }
    if (originalRow[piece] == j) continue;
    ++movedCount;
    bool found = false;
    for (const PieceMove& move : refill.moves) {
      if (label[move.id] != piece) continue;
      found = true;
      EXPECT_EQ(move.i, 2);
      EXPECT_EQ(move.fromJ, originalRow[piece]);
      EXPECT_EQ(move.toJ, j);
    }
    EXPECT_TRUE(found) << piece;
  }
  EXPECT_EQ(refill.moves.size(), movedCount);
  EXPECT_EQ(refill.entered.size(), c.markedRows.size());
  EXPECT_EQ(refill.fallsIntoBottomRow(2), column[5] != 'F');

  // Other columns are untouched, nothing stays marked, and a second refill does nothing.
  const auto after = testing::ids(board);
  for (int n = 0; n < 36; ++n) {
    if (n / 6 != 1) {
      EXPECT_EQ(after[n], othersBefore[n]);
    }
  }
  EXPECT_EQ(board.countMarked(), 0);
  EXPECT_TRUE(board.refillBoard().empty());
  EXPECT_EQ(testing::ids(board), after);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, RefillColumn,
    ::testing::Values(ColumnCase{"top_cell", {1}, "1BCDEF"},
                      ColumnCase{"bottom_cell", {6}, "1ABCDE"},
                      ColumnCase{"two_apart", {2, 4}, "21ACEF"},
                      ColumnCase{"bottom_two", {5, 6}, "21ABCD"},
                      ColumnCase{"top_and_bottom", {1, 6}, "21BCDE"},
                      ColumnCase{"whole_column", {1, 2, 3, 4, 5, 6}, "654321"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefillBoard, RefillsEveryColumnOfARemovedGroupInCreationOrder) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, {"......", "......", "......", ".ggg..", "...g..", "......"});
  board.markGroup({2, 4});
  board.destroyMarked();
  const Refill refill = board.refillBoard();
  // Row 4 is closed left to right, then row 5; each new piece ends where its column needs it.
  std::vector<Cell> entered;
  for (const Piece& piece : refill.entered) entered.push_back(piece.cell());
  EXPECT_EQ(entered, (std::vector<Cell>{{2, 1}, {3, 1}, {4, 2}, {4, 1}}));
  EXPECT_EQ(refill.moves.size(), 3u + 3u + 3u);
  EXPECT_FALSE(refill.fallsIntoBottomRow(4));
}

}  // namespace
}  // namespace quobs
