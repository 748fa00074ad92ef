// The board operations the power-ups act through: the mixed shuffle, the clone's eggs and
// conversion, and desactive's one walk over the bombs.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "game/rules/board_fixture.h"
#include "game/rules/partida.h"

namespace quobs {
namespace {

using testing::ScriptedRandom;

constexpr testing::Layout kMixed = {"gobrgo", "brgobr", "gobrgo", "brgobr", "ggbbrr", "roXgob"};

struct ShuffleCase {
  const char* name;
  int draw;
  // The grid index (column-major, 0 to 35) where the piece from index k ends up.
  std::function<int(int)> target;
};

class ShuffleBoard : public ::testing::TestWithParam<ShuffleCase> {};

TEST_P(ShuffleBoard, DealsPiecesThroughTheSlots) {
  const ShuffleCase& c = GetParam();
  TablaPartida tally;
  ScriptedRandom random(std::deque<int>(36, c.draw));
  Board board(tally, random, 0);
  testing::fill(board, kMixed);
  const auto before = testing::ids(board);
  std::map<int, HatKind> kinds;
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) kinds[board.at({i, j}).id] = board.at({i, j}).kind;
  }

  const std::vector<Relocation> moved = board.shuffleBoard();
  const auto after = testing::ids(board);
  std::size_t changed = 0;
  for (int k = 0; k < 36; ++k) {
    EXPECT_EQ(after[c.target(k)], before[k]) << k;
    changed += c.target(k) == k ? 0 : 1;
  }
  EXPECT_EQ(moved.size(), changed);
  for (const Relocation& r : moved) {
    const Piece& piece = board.at(r.to);
    EXPECT_EQ(piece.id, r.id);
    EXPECT_EQ(piece.kind, kinds[r.id]);
    EXPECT_EQ(piece.cell(), r.to);
  }
  EXPECT_EQ(tally.numeroTotalDeBombasGame, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, ShuffleBoard,
    ::testing::Values(
        // Slot k is free when piece k draws it: nothing moves.
        ShuffleCase{"first_slot_every_time", 1, [](int k) { return k; }},
        // Every draw finds slot 36 taken and no later slot: the nearest free one before it.
        ShuffleCase{"last_slot_every_time", 36, [](int k) { return 35 - k; }},
        // The last piece finds every slot from 2 on taken and wraps back to slot 1.
        ShuffleCase{"second_slot_every_time", 2, [](int k) { return (k + 35) % 36; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShuffleBoard, SeededShuffleKeepsEveryPieceAndKind) {
  TablaPartida tally;
  SeededRandom random(11);
  Board board(tally, random, 1);
  board.fillInitial();
  auto before = testing::ids(board);
  std::array<int, 5> kindsBefore{};
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) ++kindsBefore[static_cast<int>(board.at({i, j}).kind) - 1];
  }
  board.shuffleBoard();
  auto after = testing::ids(board);
  EXPECT_NE(after, before);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  std::array<int, 5> kindsAfter{};
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      ++kindsAfter[static_cast<int>(board.at({i, j}).kind) - 1];
      EXPECT_EQ(board.at({i, j}).cell(), (Cell{i, j}));
    }
  }
  EXPECT_EQ(kindsAfter, kindsBefore);
}

TEST(Clone, EggsTakeTheSecondColourOrTheirOwnBack) {
  TablaPartida tally;
  ScriptedRandom random;
  Board board(tally, random, 0);
  testing::fill(board, kMixed);
  const auto ids = testing::ids(board);
  const int reds = testing::countKind(board, HatKind::red);

  EXPECT_EQ(static_cast<int>(board.markToConvert(HatKind::red).size()), reds);
  EXPECT_EQ(board.convertQuobs(std::nullopt).size(), static_cast<std::size_t>(reds));
  EXPECT_EQ(testing::countKind(board, HatKind::red), reds);

  board.markToConvert(HatKind::red);
  board.convertQuobs(HatKind::blue);
  EXPECT_EQ(testing::countKind(board, HatKind::red), 0);
  EXPECT_EQ(testing::ids(board), ids);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) EXPECT_FALSE(board.at({i, j}).isMarkedToConvert);
  }
  // Nothing left to convert.
  EXPECT_TRUE(board.convertQuobs(HatKind::green).empty());
  // The reds of rows 4 and 5 in columns 5 and 6 are now a blue square.
  board.markGroup({3, 5});
  EXPECT_TRUE(tally.isCombo);
}

TEST(DesactiveAllBombs, OneWalkLeavesTheBombARefillBringsIn) {
  ScriptedRandom random;
  Partida partida(PartidaConfig{kModoVezOzu, 60, 0}, random);
  testing::fill(partida.board(), {"......", "......", "XXX...", "......", "......", "......"});
  ASSERT_EQ(partida.tabla().numeroTotalDeBombasGame, 3);
  // The first new piece rolls a bomb, allowed once the count is below 3; later ones are green.
  random.script({5});

  const std::vector<DefusedBomb> defused = partida.desactiveAllBombs();
  ASSERT_EQ(defused.size(), 3u);
  EXPECT_EQ(defused[0].bomb.cell(), (Cell{1, 3}));
  EXPECT_EQ(defused[2].bomb.cell(), (Cell{3, 3}));
  EXPECT_TRUE(partida.board().at({1, 1}).isBomb());
  EXPECT_EQ(partida.tabla().numeroTotalDeBombasGame, 1);
  EXPECT_EQ(partida.tabla().bombsDesactive, 0);
  EXPECT_EQ(partida.tabla().puntosPartida, 0);
}

}  // namespace
}  // namespace quobs
