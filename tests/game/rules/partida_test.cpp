// One game's events on fixture boards: releases, the tally, bombs, landings, the clock, the
// moves budget and the end.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/rules/board_fixture.h"
#include "game/rules/partida.h"

namespace quobs {
namespace {

using testing::Layout;
using testing::ScriptedRandom;

// Each string is a row from the top, with g for green, r for red and X for a bomb. A Cell is
// column then row, both from 1: an X third in the fifth string is {3, 5}.
constexpr Layout kPair = {"gg....", "......", "......", "......", "......", "......"};
constexpr Layout kRedSquare = {"......", ".rr...", ".rr...", "......", "......", "......"};
constexpr Layout kLone = {"......", "......", "..r...", "......", "......", "......"};
constexpr Layout kCornerBomb = {"X.....", "......", "......", "......", "......", "......"};

// A game whose refills bring in green pieces (the scripted die's low end).
struct Game {
  explicit Game(int modo, int budget = 60, int bonus = 0)
      : partida(PartidaConfig{modo, budget, bonus}, random) {}
  void setBoard(const Layout& layout) { testing::fill(partida.board(), layout); }
  // Makes a whole touch. select marks the pieces and release acts on those marks, so the order
  // matters, and both must be given the same armed power-up.
  ReleaseOutcome tap(Cell cell, Armed armed = Armed::none) {
    partida.select(cell, armed);
    return partida.release(cell, armed);
  }
  // Must stay declared above `partida`: members are initialised in declaration order, and the
  // constructor of `partida` is handed this object.
  ScriptedRandom random;
  Partida partida;
};

struct ReleaseCase {
  const char* name;
  Layout layout;
  Cell touched;
  ReleaseKind kind;
  bool combo;
  int removed;
};

class Release : public ::testing::TestWithParam<ReleaseCase> {};

// Compares piece ids from before and after rather than colours, because the refill brings in green
// pieces that could hide a removal. A piece that only fell keeps its id and is not counted as
// gone.
TEST_P(Release, RemovesWhatWasSelectedForAPointEach) {
  const ReleaseCase& c = GetParam();
  Game game(kModoVezOzu);
  game.setBoard(c.layout);
  const auto before = testing::ids(game.partida.board());
  const ReleaseOutcome outcome = game.tap(c.touched);
  EXPECT_EQ(outcome.kind, c.kind);
  EXPECT_EQ(outcome.combo, c.combo);
  EXPECT_EQ(game.partida.tabla().puntosPartida, c.removed);
  // No mark may outlive the release, also after an error, or the next touch would start with
  // pieces already selected.
  EXPECT_EQ(game.partida.board().countMarked(), 0);
  const auto after = testing::ids(game.partida.board());
  int gone = 0;
  for (int id : before) gone += game.partida.board().find(id) ? 0 : 1;
  EXPECT_EQ(gone, c.removed);
  if (c.removed == 0) {
    EXPECT_FALSE(outcome.removal.has_value());
    EXPECT_EQ(after, before);
  } else {
    ASSERT_TRUE(outcome.removal.has_value());
    EXPECT_EQ(outcome.groupSize, c.removed);
    EXPECT_EQ(outcome.removal->score.delta, c.removed);
    EXPECT_EQ(outcome.removal->refill.entered.size(), static_cast<std::size_t>(c.removed));
    // This mode spends its budget by the clock, so a removal scores without carrying a budget
    // step.
    EXPECT_FALSE(outcome.removal->score.move.has_value());
  }
}

// The square case shows the combo rule: four reds form a 2 by 2 block, and the three loose reds in
// the two bottom rows go with them, 4 + 3 = 7. Two or three joined pieces without such a block
// take only themselves.
INSTANTIATE_TEST_SUITE_P(
    Groups, Release,
    ::testing::Values(
        ReleaseCase{"two_neighbours", kPair, {2, 1}, ReleaseKind::groupRemoval, false, 2},
        ReleaseCase{"l_of_three", {"gg....", "g.....", "......", "......", "......", "......"}, {1, 2}, ReleaseKind::groupRemoval, false, 3},
        ReleaseCase{"square_takes_the_colour", {"......", ".rr...", ".rr...", "......", "r....r", "....r."}, {3, 3}, ReleaseKind::groupRemoval, true, 7},
        ReleaseCase{"lone_piece_is_an_error", kLone, {3, 3}, ReleaseKind::error, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlagsCase {
  const char* name;
  Layout layout;
  bool combo;
  int size;
  bool ten, fifteen, thirty, thirtySix;
};

class RemovalFlags : public ::testing::TestWithParam<FlagsCase> {};

// The flags for 10 and 15 belong to plain groups: a plain 15 sets both, while a combo of 15 sets
// neither. The combos of 30 and 36 set the larger flags, and 36 sets both of those. Despite its
// name, isFiftyQuobs turns on at 15.
TEST_P(RemovalFlags, FollowTheSizeAndShapeOfTheRemoval) {
  const FlagsCase& c = GetParam();
  Game game(kModoVudOvir, 20);
  game.setBoard(c.layout);
  const ReleaseOutcome outcome = game.tap({1, 1});
  ASSERT_EQ(outcome.kind, ReleaseKind::groupRemoval);
  EXPECT_EQ(outcome.combo, c.combo);
  EXPECT_EQ(outcome.groupSize, c.size);
  const TablaPartida& tabla = game.partida.tabla();
  EXPECT_EQ(tabla.isTenQuobs, c.ten);
  EXPECT_EQ(tabla.isFiftyQuobs, c.fifteen);
  EXPECT_EQ(tabla.isTreintaQuobs, c.thirty);
  EXPECT_EQ(tabla.isTreintaiseisQuobs, c.thirtySix);
  EXPECT_EQ(tabla.numberCombos, c.combo ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RemovalFlags,
    ::testing::Values(
        FlagsCase{"plain_9", {"gggggg", ".....g", "....gg", "......", "......", "......"}, false, 9, false, false, false, false},
        FlagsCase{"plain_10", {"gggggg", ".....g", "...ggg", "......", "......", "......"}, false, 10, true, false, false, false},
        FlagsCase{"plain_15", {"gggggg", ".....g", "gggggg", "g.....", "g.....", "......"}, false, 15, true, true, false, false},
        FlagsCase{"combo_15", {"gg.g.g", "gg....", "g.g.g.", ".g.g.g", "g.g...", "g....."}, true, 15, false, false, false, false},
        FlagsCase{"combo_30", {"gggggg", "gggggg", "gggggg", "gggggg", "gggggg", "......"}, true, 30, false, false, true, false},
        FlagsCase{"combo_36", {"gggggg", "gggggg", "gggggg", "gggggg", "gggggg", "gggggg"}, true, 36, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one run through a single game. A combo adds 1 and a plain group sets the run back to 0,
// while an error, a bomb or an atomize leaves it as it was. play lays a new board before each
// touch, so only the tally carries over.
TEST(Tally, NumberCombosCountsCombosInARow) {
  Game game(kModoVezOzu);
  auto play = [&](const Layout& layout, Cell cell) {
    game.setBoard(layout);
    return game.tap(cell).kind;
  };
  play(kRedSquare, {2, 2});
  play(kRedSquare, {2, 2});
  EXPECT_EQ(game.partida.tabla().numberCombos, 2);
  play(kPair, {1, 1});
  EXPECT_EQ(game.partida.tabla().numberCombos, 0);
  play(kRedSquare, {2, 2});
  ASSERT_EQ(play(kLone, {3, 3}), ReleaseKind::error);
  EXPECT_EQ(game.partida.tabla().numberCombos, 1);
  // Bombs and atomize leave the run alone too.
  play(kCornerBomb, {1, 1});
  game.setBoard(kLone);
  game.tap({3, 3}, Armed::atomize);
  EXPECT_EQ(game.partida.tabla().numberCombos, 1);
  // The run stands at 1, so these eight combos bring it to 9, the last value at which the flag
  // must still be off.
  for (int n = 2; n <= 9; ++n) play(kRedSquare, {2, 2});
  EXPECT_FALSE(game.partida.tabla().isTenCombos);
  play(kRedSquare, {2, 2});
  EXPECT_EQ(game.partida.tabla().numberCombos, 10);
  EXPECT_TRUE(game.partida.tabla().isTenCombos);
  // The flag stays once set.
  play(kPair, {1, 1});
  EXPECT_TRUE(game.partida.tabla().isTenCombos);
}

TEST(Score, NeverGoesBelowZero) {
  Game game(kModoVezOzu);
  game.setBoard(kPair);
  game.tap({1, 1});
  ASSERT_EQ(game.partida.tabla().puntosPartida, 2);
  game.setBoard(kCornerBomb);
  const ReleaseOutcome blast = game.tap({1, 1});
  ASSERT_EQ(blast.kind, ReleaseKind::bombTouch);
  // The corner bomb takes four pieces and costs 3, one for each neighbour but none for itself.
  // From 2 points that would be -1, and the score stops at 0.
  EXPECT_EQ(blast.removal->score.delta, -3);
  EXPECT_EQ(blast.removal->score.puntosPartida, 0);
  game.setBoard(kPair);
  // The full 2 points arrive, so the point cut off at 0 is not kept as a debt.
  EXPECT_EQ(game.tap({1, 1}).removal->score.puntosPartida, 2);
}

TEST(BombTouch, SetsOffTheBombAndDisarmsAPowerUp) {
  for (Armed armed : {Armed::none, Armed::atomize, Armed::clone}) {
    Game game(kModoVezOzu);
    game.setBoard(kCornerBomb);
    // A bomb selects nothing when touched.
    EXPECT_TRUE(game.partida.select({1, 1}, armed).empty());
    // Calls release directly because select has just been checked on its own; tap would select a
    // second time.
    const ReleaseOutcome outcome = game.partida.release({1, 1}, armed);
    EXPECT_EQ(outcome.kind, ReleaseKind::bombTouch);
    // The outcome hands back the power-up that was armed, so the caller knows what to disarm; with
    // none armed it is none.
    EXPECT_EQ(outcome.disarm, armed);
    EXPECT_EQ(game.partida.tabla().numberBombs, 1);
    EXPECT_EQ(game.partida.tabla().numeroTotalDeBombasGame, 0);
    ASSERT_TRUE(outcome.removal.has_value());
    EXPECT_TRUE(outcome.removal->destruction.flashBomb);
    EXPECT_EQ(outcome.removal->destruction.removed.size(), 4u);
  }
}

TEST(BombCountdown, GoesOffOnTheEleventhTickAndDropsTheHeldSelection) {
  Game game(kModoVezOzu);
  game.setBoard({"gg....", "......", "......", "...X..", "......", "......"});
  // The id is kept because the countdown belongs to the piece, not to the cell, and a piece
  // changes cell when its column falls.
  const int bomb = game.partida.board().at({4, 4}).id;
  game.partida.select({1, 1}, Armed::none);
  ASSERT_EQ(game.partida.board().countMarked(), 2);
  for (int tick = 1; tick <= 10; ++tick) {
    const BombTickOutcome outcome = game.partida.bombTick(bomb, Armed::none);
    // The first tick shows 10 and the tenth shows 1. The bomb goes off on the next one, so there
    // is no tick that shows 0 without a blast.
    EXPECT_EQ(outcome.tick.shown, 11 - tick);
    EXPECT_FALSE(outcome.blast.has_value());
  }
  const BombTickOutcome off = game.partida.bombTick(bomb, Armed::clone);
  EXPECT_TRUE(off.tick.goesOff);
  EXPECT_EQ(off.disarm, Armed::clone);
  ASSERT_TRUE(off.blast.has_value());
  // All eight neighbours are on the board here, against three in the corner, so the cost is 8.
  EXPECT_EQ(off.blast->score.delta, -8);
  EXPECT_FALSE(game.partida.board().find(bomb).has_value());
  EXPECT_EQ(game.partida.board().countMarked(), 0);
  // A bomb off is not a bomb touched; the pair held is still on the board, unselected.
  EXPECT_EQ(game.partida.tabla().numberBombs, 0);
  // {1, 1} lies outside the blast, which covers columns 3 to 5, so the pair neither goes nor
  // moves; it only loses its marks.
  EXPECT_EQ(game.partida.board().at({1, 1}).kind, HatKind::green);
  // A timer left over for a gone bomb does nothing.
  EXPECT_FALSE(game.partida.bombTick(bomb, Armed::none).blast.has_value());
}

TEST(DefusedBomb, DefusesABombThatReachesTheBottomRow) {
  Game game(kModoVezOzu);
  game.setBoard({"......", "......", "..r...", "..r...", "..X...", "..gg.."});
  const int bomb = game.partida.board().at({3, 5}).id;
  const int above = game.partida.board().at({3, 4}).id;
  const ReleaseOutcome removal = game.tap({3, 6});
  ASSERT_EQ(removal.kind, ReleaseKind::groupRemoval);
  // Taking the pair in the bottom row drops column 3 by one, which moves the bomb from row 5 to
  // row 6. The release only reports that fall; the bomb stays on the board until landedInBottomRow
  // is called for its column.
  EXPECT_TRUE(removal.removal->refill.fallsIntoBottomRow(3));
  ASSERT_EQ(game.partida.board().at({3, 6}).id, bomb);

  // No bomb in column 4's bottom cell: nothing.
  EXPECT_FALSE(game.partida.landedInBottomRow(4).has_value());
  const std::optional<DefusedBomb> landing = game.partida.landedInBottomRow(3);
  ASSERT_TRUE(landing.has_value());
  EXPECT_EQ(landing->bomb.id, bomb);
  EXPECT_EQ(game.partida.tabla().bombsDesactive, 1);
  EXPECT_EQ(game.partida.tabla().numeroTotalDeBombasGame, 0);
  // The 2 points are those of the pair: a bomb defused by landing adds to bombsDesactive and gives
  // no score.
  EXPECT_EQ(game.partida.tabla().puntosPartida, 2);
  // The column closes once more: the red above the bomb falls into the bottom row.
  EXPECT_EQ(game.partida.board().at({3, 6}).id, above);
  EXPECT_TRUE(landing->refill.fallsIntoBottomRow(3));
  // The bottom cell now holds the red piece, so asking again finds no bomb and the count stays at
  // 1.
  EXPECT_FALSE(game.partida.landedInBottomRow(3).has_value());
  EXPECT_EQ(game.partida.tabla().bombsDesactive, 1);
}

TEST(Defuse, ByThePowerUpIsNotCountedAsADefusedBomb) {
  Game game(kModoVezOzu);
  game.setBoard({"......", "......", "..X...", "......", "......", "......"});
  // A cell without a bomb gives an empty result, so the caller can tell that nothing was defused.
  EXPECT_FALSE(game.partida.defuse({1, 1}).has_value());
  ASSERT_TRUE(game.partida.defuse({3, 3}).has_value());
  EXPECT_EQ(game.partida.tabla().bombsDesactive, 0);
  EXPECT_EQ(game.partida.tabla().numeroTotalDeBombasGame, 0);
  EXPECT_EQ(game.partida.tabla().puntosPartida, 0);
}

TEST(Touches, BlockedOrArmedTouchesSelectNoGroup) {
  Game game(kModoVudOvir, 20);
  game.setBoard(kPair);
  const auto before = testing::ids(game.partida.board());

  // tabla() gives access to the game's own tally, so setting isBlock here takes effect on the next
  // touch, and both halves of the touch have to respect it.
  game.partida.tabla().isBlock = true;
  EXPECT_TRUE(game.partida.select({1, 1}, Armed::none).empty());
  EXPECT_EQ(game.partida.release({1, 1}, Armed::none).kind, ReleaseKind::ignored);
  game.partida.tabla().isBlock = false;

  // The release only reports the clone touch and the colour under it. The board, the marks and the
  // moves stay as they were, so a clone touch costs no move at this point.
  const ReleaseOutcome clone = game.tap({1, 1}, Armed::clone);
  EXPECT_EQ(clone.kind, ReleaseKind::cloneUse);
  EXPECT_EQ(clone.touchedKind, HatKind::green);
  EXPECT_EQ(game.partida.board().countMarked(), 0);
  EXPECT_EQ(testing::ids(game.partida.board()), before);
  EXPECT_EQ(game.partida.budget().totalMoviments(), 20);

  // Atomize takes the touched piece alone, for a point and a move.
  const ReleaseOutcome atomize = game.tap({1, 1}, Armed::atomize);
  EXPECT_EQ(atomize.kind, ReleaseKind::atomizeUse);
  ASSERT_TRUE(atomize.removal.has_value());
  EXPECT_EQ(atomize.removal->destruction.removed.size(), 1u);
  EXPECT_EQ(game.partida.tabla().puntosPartida, 1);
  EXPECT_EQ(game.partida.budget().totalMoviments(), 19);
  EXPECT_TRUE(game.partida.board().find(before[6]).has_value());
}

TEST(Touches, AnErrorCostsNothing) {
  Game game(kModoVudOvir, 20);
  game.setBoard(kLone);
  const ReleaseOutcome outcome = game.tap({3, 3});
  EXPECT_EQ(outcome.kind, ReleaseKind::error);
  EXPECT_EQ(game.partida.tabla().puntosPartida, 0);
  EXPECT_EQ(game.partida.budget().totalMoviments(), 20);
  EXPECT_EQ(game.partida.board().countMarked(), 0);
}

TEST(MovesMode, TheLastMoveRefillsAndEndsTheGame) {
  Game game(kModoVudOvir, 3, 2);
  std::vector<int> bonusLeft;
  std::vector<int> budgetLeft;
  for (int removal = 1; removal <= 5; ++removal) {
    game.setBoard(kPair);
    const ReleaseOutcome outcome = game.tap({1, 1});
    ASSERT_EQ(outcome.kind, ReleaseKind::groupRemoval) << removal;
    // In this mode each removal carries its budget step, and the step shows the values left after
    // the move was paid.
    const BudgetStep& move = *outcome.removal->score.move;
    bonusLeft.push_back(move.premioCaja);
    budgetLeft.push_back(move.totalMoviments);
    EXPECT_EQ(move.bonusFinished, removal == 2);
    // Bonus and budget give 2 + 3 = 5 moves, so the fifth removal is the last. It still refills
    // its two cells, and only then do later touches count for nothing.
    EXPECT_EQ(outcome.removal->ended, removal == 5);
    EXPECT_EQ(game.partida.ended(), removal == 5);
    EXPECT_EQ(outcome.removal->refill.entered.size(), 2u);
  }
  // The bonus is used up first: the budget stays at 3 while the bonus goes to 1 and 0, then it
  // falls by one with each move.
  EXPECT_EQ(bonusLeft, (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(budgetLeft, (std::vector<int>{3, 3, 2, 1, 0}));
  EXPECT_EQ(game.partida.board().countMarked(), 0);
  EXPECT_EQ(game.partida.tabla().puntosPartida, 10);
  // Nothing acts after the end.
  game.setBoard(kPair);
  EXPECT_EQ(game.tap({1, 1}).kind, ReleaseKind::ignored);
  EXPECT_TRUE(game.partida.board().countMarked() == 0);
  EXPECT_EQ(game.partida.tabla().puntosPartida, 10);
  // The tally handed over is the game's own record.
  EXPECT_EQ(game.partida.tablaPartida().get(), &game.partida.tabla());
}

TEST(TimeMode, BonusSecondsRunFirstThenTheClockEndsTheGame) {
  Game game(kModoVezOzu, 60, 5);
  EXPECT_TRUE(game.partida.budget().showsBonus());
  EXPECT_EQ(game.partida.budget().totalTiempo(), 65);
  std::vector<int> bonusShown;
  for (int tick = 1; tick <= 5; ++tick) {
    const BudgetStep step = game.partida.clockTick();
    EXPECT_TRUE(step.bonusUsed);
    EXPECT_EQ(step.totalMoviments, 60);
    EXPECT_EQ(step.bonusFinished, tick == 5);
    bonusShown.push_back(step.premioCaja);
  }
  EXPECT_EQ(bonusShown, (std::vector<int>{4, 3, 2, 1, 0}));
  // Removals score but spend no second.
  game.setBoard({"gg....", "......", "......", "......", "...X..", "......"});
  EXPECT_FALSE(game.tap({1, 1}).removal->score.move.has_value());
  for (int tick = 6; tick <= 64; ++tick) {
    const BudgetStep step = game.partida.clockTick();
    // The five bonus ticks are over, so tick 6 shows 59 and tick 64 shows 1. The 65th tick, made
    // below, is the one that reports spent.
    EXPECT_EQ(step.totalMoviments, 65 - tick);
    ASSERT_FALSE(step.spent) << tick;
  }
  // Taken before the last tick, while the bomb is still in its cell; the pair removed above was in
  // columns 1 and 2, so column 4 has not moved.
  const int bomb = game.partida.board().at({4, 5}).id;
  EXPECT_TRUE(game.partida.clockTick().spent);
  EXPECT_TRUE(game.partida.ended());
  // After the end no bomb goes off, no landing counts and the clock stays at 0.
  for (int tick = 0; tick < 11; ++tick) {
    // Eleven ticks would set a bomb off in a running game, so this loop is just long enough to
    // show that an ended one ignores them.
    EXPECT_FALSE(game.partida.bombTick(bomb, Armed::none).blast.has_value());
  }
  game.setBoard({"......", "......", "......", "......", "......", "..X..."});
  EXPECT_FALSE(game.partida.landedInBottomRow(3).has_value());
  EXPECT_EQ(game.partida.clockTick().totalMoviments, 0);
  EXPECT_EQ(game.partida.tabla().puntosPartida, 2);
}

}  // namespace
}  // namespace quobs
