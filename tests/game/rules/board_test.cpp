// The board's own rules on fixture boards: piece creation, selection, combos, blasts,
// countdowns and what a removal is worth.

#include <gtest/gtest.h>

#include <vector>

#include "game/rules/board.h"
#include "game/rules/board_fixture.h"

namespace quobs {
namespace {

using testing::Layout;
using testing::ScriptedRandom;

constexpr Layout kPlain = {"......", "......", "......", "......", "......", "......"};

// One roll of the die: script holds the numbers the source plays back, asked the ranges that
// createMrHat must request, in order.
struct CreateCase {
  const char* name;
  int modo;
  int bombsBefore;
  int row;
  std::deque<int> script;
  HatKind expected;
  int bombsAfter;
  std::vector<std::pair<int, int>> asked;
};

class CreateMrHat : public ::testing::TestWithParam<CreateCase> {};

// The bombs before the roll exist only in the tally, not on the board, so these cases show that
// the limit of three is taken from the tally. The column is always 2; only the row affects the
// outcome.
TEST_P(CreateMrHat, RollsTheDieWithinTheBombLimit) {
  const CreateCase& c = GetParam();
  TablaPartida tally;
  tally.numeroTotalDeBombasGame = c.bombsBefore;
  ScriptedRandom random(c.script);
  Board board(tally, random, c.modo);
  const Piece& piece = board.createMrHat({2, c.row});
  EXPECT_EQ(piece.kind, c.expected);
  EXPECT_EQ(piece.cell(), (Cell{2, c.row}));
  EXPECT_FALSE(piece.isMarkedToDestroy);
  EXPECT_EQ(tally.numeroTotalDeBombasGame, c.bombsAfter);
  EXPECT_EQ(random.asked, c.asked);
}

// In mode 0 the first roll is 1 to 5, and a 5 makes a bomb unless three exist or the row is 6.
// Otherwise a second roll of 1 to 4 picks green, orange, blue or red, and the first number is
// discarded: 3 then 4 gives red. In mode 1 the first range ends at 4, so the scripted 5 is clamped
// to 4 and the second roll, 1, gives green.
INSTANTIATE_TEST_SUITE_P(
    Die, CreateMrHat,
    ::testing::Values(
        CreateCase{"first_bomb", 0, 0, 1, {5}, HatKind::bomba, 1, {{1, 5}}},
        CreateCase{"third_bomb", 0, 2, 3, {5}, HatKind::bomba, 3, {{1, 5}}},
        CreateCase{"limit_rerolls", 0, 3, 1, {5, 2}, HatKind::orange, 3, {{1, 5}, {1, 4}}},
        CreateCase{"bottom_row_rerolls", 0, 0, 6, {5, 3}, HatKind::blue, 0, {{1, 5}, {1, 4}}},
        CreateCase{"colour_from_second_roll", 0, 0, 1, {3, 4}, HatKind::red, 0, {{1, 5}, {1, 4}}},
        CreateCase{"moves_mode_die_of_four", 1, 0, 1, {5, 1}, HatKind::green, 0, {{1, 4}, {1, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InitialBoard, IsBuiltColumnByColumnTopToBottom) {
  // Cell n of the walk (column 1 first) gets colour n mod 4 from its second roll.
  std::deque<int> script;
  // Each cell uses two numbers: a 1, which is no bomb, then its colour. Cell {2, 1} is n = 6, and
  // 6 mod 4 + 1 = 3 makes it blue.
  for (int n = 0; n < 36; ++n) {
    script.push_back(1);
    script.push_back(n % 4 + 1);
  }
  TablaPartida tally;
  ScriptedRandom random(script);
  Board board(tally, random, 0);
  board.fillInitial();
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      const int n = (i - 1) * 6 + (j - 1);
      EXPECT_EQ(board.at({i, j}).kind, static_cast<HatKind>(n % 4 + 1)) << i << "," << j;
    }
  }
}

// Over many seeded games: the bottom row starts without bombs, the board never holds more
// than three, the tally's count matches the board, and the moves mode never sees one.
TEST(InitialBoard, SeededBoardsKeepTheBombRules) {
  // Guards against an empty pass: if no seed ever produced a bomb, the checks on the limit would
  // prove nothing.
  int bombsSeen = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    for (int modo : {0, 1}) {
      TablaPartida tally;
      SeededRandom random(seed);
      Board board(tally, random, modo);
      board.fillInitial();
      for (int i = 1; i <= 6; ++i) EXPECT_FALSE(board.at({i, 6}).isBomb()) << seed;
      for (int round = 0; round < 5; ++round) {
        // Counted before the clearing below, so round 0 sees the initial board and rounds 1 to 4
        // see the refills.
        const int bombs = testing::countKind(board, HatKind::bomba);
        EXPECT_LE(bombs, 3);
        EXPECT_EQ(bombs, tally.numeroTotalDeBombasGame);
        if (modo == 1) {
          EXPECT_EQ(bombs, 0);
        }
        bombsSeen += bombs;
        // Clear the top three rows; the refill draws new pieces for them.
        for (int i = 1; i <= 6; ++i) {
          // Bombs in these rows are marked too, so the tally has to go down with them and up with
          // new ones to keep matching the board.
          for (int j = 1; j <= 3; ++j) board.markOne({i, j});
        }
        board.destroyMarked();
        board.refillBoard();
      }
    }
  }
  EXPECT_GT(bombsSeen, 0);
}

// Cells are {column, row}. The plus shape has one green on each side of the touched cell, so the
// list shows the order of the directions, and it contains no two-by-two square, so isCombo stays
// false. Marks last until clearMarks, which is why a second call on the same cell finds nothing to
// add.
TEST(MarkGroup, FollowsLeftRightUpDownAndRepeatsToNothing) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, {"......", "..g...", ".ggg..", "..g...", "......", "......"});
  const CellList first = board.markGroup({3, 3});
  const std::vector<Cell> order(first.begin(), first.end());
  EXPECT_EQ(order, (std::vector<Cell>{{3, 3}, {2, 3}, {4, 3}, {3, 2}, {3, 4}}));
  EXPECT_FALSE(tally.isCombo);
  EXPECT_TRUE(board.markGroup({3, 3}).empty());
  EXPECT_EQ(board.countMarked(), 5);
  board.clearMarks();
  EXPECT_EQ(board.countMarked(), 0);
}

// The four bombs form a square of one kind, yet touching one selects nothing and leaves no marks.
// The green at {1, 3} has a bomb above and another to its right.
TEST(MarkGroup, BombsJoinNoGroup) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, {"XX....", "XX....", "gX....", "......", "......", "......"});
  EXPECT_TRUE(board.markGroup({1, 1}).empty());
  // A lone green beside bombs selects itself only.
  EXPECT_EQ(board.markGroup({1, 3}).size(), 1u);
  EXPECT_EQ(board.countMarked(), 1);
}

// marked is the count on the whole board after the touch, including pieces that a combo adds from
// outside the touched group.
struct ComboCase {
  const char* name;
  Layout layout;
  Cell touched;
  bool combo;
  int marked;
};

class CheckCombo : public ::testing::TestWithParam<ComboCase> {};

// markGroup looks for the combo itself, so no separate call is made. A two-by-two square of marked
// pieces sets isCombo and marks every other piece of that colour: in "corner_square" the four
// greens plus the one at {1, 1} make 5.
TEST_P(CheckCombo, MarksTheWholeColourOnASquare) {
  const ComboCase& c = GetParam();
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, c.layout);
  board.markGroup(c.touched);
  EXPECT_EQ(tally.isCombo, c.combo);
  EXPECT_EQ(board.countMarked(), c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CheckCombo,
    ::testing::Values(
        ComboCase{"pair", {"gg....", "......", "......", "......", "......", "......"}, {1, 1}, false, 2},
        ComboCase{"l_of_three", {"gg....", "g.....", "......", "......", "......", "......"}, {2, 1}, false, 3},
        // The two loose reds are marked with the square's colour.
        ComboCase{"square", {"......", "......", "..rr.r", "..rr..", "......", "r....."}, {3, 3}, true, 6},
        // A square in the bottom-right corner is the last one looked at.
        ComboCase{"corner_square", {"g.....", "......", "......", "......", "....gg", "....gg"}, {6, 6}, true, 5},
        // Squares of another colour, unmarked, are no combo.
        ComboCase{"other_square", {"bb....", "bbg...", "..g...", "......", "......", "......"}, {3, 2}, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag is worked out afresh by each markGroup. The marks are cleared in between so that the
// red square is no longer marked when the green pair is looked at.
TEST(CheckCombo, IsClearedByTheNextLook) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, {"rr....", "rr....", "......", "....gg", "......", "......"});
  board.markGroup({1, 1});
  ASSERT_TRUE(tally.isCombo);
  board.clearMarks();
  board.markGroup({5, 4});
  EXPECT_FALSE(tally.isCombo);
}

// delta is the expected change in points; survivors are cells, as they stand before the blast,
// whose pieces must outlive it.
struct BlastCase {
  const char* name;
  Layout layout;
  Cell bomb;
  int delta;
  std::vector<Cell> survivors;
};

class BlastBomb : public ::testing::TestWithParam<BlastCase> {};

// blastBomb marks, destroyMarked removes and scores, refillBoard closes the gaps, in that order.
// Survivors are followed by id because the refill may move them to other cells.
TEST_P(BlastBomb, CostsAPointPerPieceCaughtAndSparesBombs) {
  const BlastCase& c = GetParam();
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, c.layout);
  const int bombsBefore = tally.numeroTotalDeBombasGame;
  std::vector<int> survivorIds;
  for (Cell cell : c.survivors) survivorIds.push_back(board.at(cell).id);

  board.blastBomb(c.bomb);
  const Destruction destruction = board.destroyMarked();
  EXPECT_EQ(destruction.delta, c.delta);
  EXPECT_TRUE(destruction.flashBomb);
  EXPECT_EQ(tally.numeroTotalDeBombasGame, bombsBefore - 1);
  for (const auto& removed : destruction.removed) {
    // The blasted bomb is in the removed list as well, but only the pieces it caught carry
    // isDestroyByBomb.
    EXPECT_EQ(removed.piece.isDestroyByBomb, !removed.piece.isBomb());
  }
  board.refillBoard();
  for (int id : survivorIds) EXPECT_TRUE(board.find(id).has_value()) << id;
}

// The blast covers the eight cells around the bomb that lie on the board: 3 in a corner, 5 on an
// edge. Between two bombs it is 8 - 2 = 6, as those bombs are spared and cost nothing.
INSTANTIATE_TEST_SUITE_P(
    Neighbours, BlastBomb,
    ::testing::Values(
        BlastCase{"corner", {"X.....", "......", "......", "......", "......", "......"}, {1, 1}, -3, {{3, 1}, {1, 3}}},
        BlastCase{"between_bombs", {"......", "XXX...", "......", "......", "......", "......"}, {2, 2}, -6, {{1, 2}, {3, 2}}},
        BlastCase{"bottom_edge", {"......", "......", "......", "......", "......", "..X..."}, {3, 6}, -5, {{3, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A group removed by touch earns a point per piece, here 2. fill asks the random source for
// nothing and no refill follows, so the ranges recorded all come from the removal.
TEST(DestroyMarked, ScoresEachPieceByHowItDied) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, {"gg....", "......", "......", "......", "......", "......"});
  board.markGroup({1, 1});
  const Destruction destruction = board.destroyMarked();
  EXPECT_EQ(destruction.delta, 2);
  EXPECT_FALSE(destruction.flashBomb);
  ASSERT_EQ(destruction.removed.size(), 2u);
  // Walk order: column 1 before column 2.
  EXPECT_EQ(destruction.removed[0].piece.cell(), (Cell{1, 1}));
  EXPECT_EQ(destruction.removed[1].piece.cell(), (Cell{2, 1}));
  // Each hat asks for its kick: a force, then a torque.
  EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{-20, 20}, {-12, 12}, {-20, 20}, {-12, 12}}));
}

// The countdown advances by one with each call. darkRed comes on when the number shown reaches 4,
// at the seventh tick, and goesOff is reported once only.
TEST(TickBomb, CountsTenToOneThenGoesOffOnTheEleventh) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, {"......", "..X...", "......", "......", "......", "......"});
  std::vector<int> shown;
  std::vector<bool> darkRed;
  for (int tick = 1; tick <= 10; ++tick) {
    const BombTick t = board.tickBomb({3, 2});
    EXPECT_FALSE(t.goesOff) << tick;
    shown.push_back(t.shown);
    darkRed.push_back(t.darkRed);
  }
  EXPECT_EQ(shown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(darkRed, (std::vector<bool>{false, false, false, false, false, false, true, true, true, true}));
  EXPECT_TRUE(board.tickBomb({3, 2}).goesOff);
  // A twelfth tick (a stray timer) does nothing; a colour piece has no countdown.
  EXPECT_FALSE(board.tickBomb({3, 2}).goesOff);
  EXPECT_FALSE(board.tickBomb({1, 1}).goesOff);
}

// desactiveBomb does the whole step itself: the bomb leaves, column 3 drops by one and a new piece
// enters at its top, so the piece from {3, 2} ends up at {3, 3}. The green pair is marked first to
// show that a held selection is cleared rather than removed along with the bomb.
TEST(DesactiveBomb, ClosesTheColumnWithoutPoints) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, {"......", "gg....", "..X...", "......", "......", "......"});
  const int above = board.at({3, 2}).id;
  board.markGroup({1, 2});
  const Refill refill = board.desactiveBomb({3, 3});
  EXPECT_EQ(tally.numeroTotalDeBombasGame, 0);
  // The held selection is lost, and nothing is left marked.
  EXPECT_EQ(board.countMarked(), 0);
  EXPECT_EQ(board.at({3, 3}).id, above);
  ASSERT_EQ(refill.entered.size(), 1u);
  EXPECT_EQ(refill.entered[0].cell(), (Cell{3, 1}));
  // Not a bomb: nothing.
  EXPECT_TRUE(board.desactiveBomb({1, 1}).empty());
}

}  // namespace
}  // namespace quobs
