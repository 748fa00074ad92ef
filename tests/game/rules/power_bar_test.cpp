// The power-up bar's touch rules, the clone's two touches and what a spend stores.

#include "game/rules/power_bar.h"

#include <gtest/gtest.h>

#include <functional>

namespace quobs {
namespace {

using Events = std::vector<std::string>;
constexpr PowerSlot kAtomize = PowerSlot::atomize;
constexpr PowerSlot kMiddle = PowerSlot::middle;
constexpr PowerSlot kClone = PowerSlot::clone;

// Arms the clone and chooses red: the eggs are showing.
void cloneChosen(PowerBar& bar) {
  // Needs a clone in stock, or release would not arm it and the colour touch after it would have
  // nothing to act on.
  bar.release(kClone, true);
  bar.cloneTouch(HatKind::red);
}

// Spends the clone on blue after choosing red.
void cloneSpent(PowerBar& bar) {
  // Ends with onceDone, the call that lifts the block of the once message, so the touch under test
  // meets a bar that takes touches again.
  cloneChosen(bar);
  bar.cloneTouch(HatKind::blue);
  bar.onceDone();
}

// `before` brings the bar into the state the case starts from, and `inside` tells whether the
// finger was lifted on the button. `revertEggs` is expected to be true only where a colour had
// already been chosen for the clone.
struct ReleaseCase {
  const char* name;
  std::int64_t stock;
  std::function<void(PowerBar&)> before;
  PowerSlot slot;
  bool inside;
  PowerTouchKind kind;
  bool revertEggs;
  Armed armedAfter;
};

class PowerRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(PowerRelease, FollowsTheTouchRules) {
  const ReleaseCase& c = GetParam();
  PowerBar bar(0, c.stock, c.stock, c.stock);
  // noSetup is an empty std::function, and calling one throws, so it has to be tested first.
  if (c.before) c.before(bar);
  const PowerTouch touch = bar.release(c.slot, c.inside);
  EXPECT_EQ(touch.kind, c.kind);
  EXPECT_EQ(touch.revertEggs, c.revertEggs);
  EXPECT_EQ(bar.armed(), c.armedAfter);
}

const auto noSetup = std::function<void(PowerBar&)>{};
const auto atomizeArmed = [](PowerBar& bar) { bar.release(kAtomize, true); };
// Leaves the middle running on purpose: hintHidden is not called, so the bar still refuses touches
// when the case begins.
const auto middleRunning = [](PowerBar& bar) { bar.release(kMiddle, true); };

// Arming one power-up drops the other, and leaving a chosen clone in any of these ways asks for
// the eggs to be turned back. Using the middle also clears an armed atomize, but arms nothing
// itself. With a stock of 0 the touch leads to the store, unless the button is a spent clone,
// which answers with its once message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerRelease,
    ::testing::Values(
        ReleaseCase{"stock_arms_atomize", 3, noSetup, kAtomize, true, PowerTouchKind::arm, false, Armed::atomize},
        ReleaseCase{"touching_an_armed_atomize_disarms_it", 3, atomizeArmed, kAtomize, true, PowerTouchKind::disarm,
                    false, Armed::none},
        ReleaseCase{"lifted_outside_disarms", 3, atomizeArmed, kAtomize, false, PowerTouchKind::disarm, false,
                    Armed::none},
        ReleaseCase{"arming_clone_clears_atomize", 3, atomizeArmed, kClone, true, PowerTouchKind::arm, false,
                    Armed::clone},
        ReleaseCase{"arming_atomize_turns_the_eggs_back", 3, cloneChosen, kAtomize, true, PowerTouchKind::arm, true,
                    Armed::atomize},
        ReleaseCase{"touching_the_chosen_clone_turns_the_eggs_back", 3, cloneChosen, kClone, true,
                    PowerTouchKind::disarm, true, Armed::none},
        ReleaseCase{"the_middle_acts_at_once", 3, atomizeArmed, kMiddle, true, PowerTouchKind::middleUse, false,
                    Armed::none},
        ReleaseCase{"nothing_reacts_while_the_middle_runs", 3, middleRunning, kAtomize, true, PowerTouchKind::ignored,
                    false, Armed::none},
        ReleaseCase{"stock_zero_opens_the_store", 0, noSetup, kAtomize, true, PowerTouchKind::openStore, false,
                    Armed::none},
        ReleaseCase{"a_spent_clone_shows_the_once_message", 3, cloneSpent, kClone, true, PowerTouchKind::once, false,
                    Armed::none},
        ReleaseCase{"a_spent_clone_at_stock_zero_does_not_open_the_store", 1, cloneSpent, kClone, true,
                    PowerTouchKind::once, false, Armed::none}),
    [](const auto& info) { return std::string(info.param.name); });

// The first colour touch chooses and the second converts, provided the colours differ. Red after
// red is refused without losing the choice, so blue can still complete the clone; only then is it
// disarmed and marked as used.
TEST(Clone, ChoosesAColourRefusesItAgainAndConvertsToAnother) {
  PowerBar bar(1, 0, 0, 2);
  ASSERT_EQ(bar.release(kClone, true).kind, PowerTouchKind::arm);
  EXPECT_EQ(bar.cloneTouch(HatKind::red), CloneStepKind::chosen);
  EXPECT_TRUE(bar.button(kClone).isSelected);
  // An egg, or any piece of the chosen colour: the error, the eggs stay.
  EXPECT_EQ(bar.cloneTouch(HatKind::red), CloneStepKind::error);
  EXPECT_TRUE(bar.button(kClone).isSelected);
  EXPECT_EQ(bar.armed(), Armed::clone);

  EXPECT_EQ(bar.cloneTouch(HatKind::blue), CloneStepKind::converted);
  EXPECT_EQ(bar.armed(), Armed::none);
  EXPECT_TRUE(bar.button(kClone).isUsed);
  EXPECT_EQ(bar.display(kClone), PowerDisplay::once);
}

TEST(Clone, TheOnceMessageBlocksEveryButtonUntilItIsOut) {
  PowerBar bar(0, 5, 5, 5);
  cloneSpent(bar);
  EXPECT_EQ(bar.release(kClone, true).kind, PowerTouchKind::once);
  // The bar is blocked by the message just asked for, and the block covers the other two buttons
  // although they have stock.
  EXPECT_FALSE(bar.takesTouches());
  EXPECT_EQ(bar.release(kAtomize, true).kind, PowerTouchKind::ignored);
  EXPECT_EQ(bar.release(kMiddle, true).kind, PowerTouchKind::ignored);
  bar.onceDone();
  EXPECT_EQ(bar.release(kAtomize, true).kind, PowerTouchKind::arm);
}

TEST(Middle, TakesNoTouchesUntilItsHintIsOut) {
  PowerBar bar(0, 5, 5, 5);
  ASSERT_EQ(bar.release(kMiddle, true).kind, PowerTouchKind::middleUse);
  EXPECT_FALSE(bar.takesTouches());
  // The middle never goes through an armed state: the release is the use, and until hintHidden is
  // called no further touch is taken.
  EXPECT_EQ(bar.armed(), Armed::none);
  bar.hintHidden();
  EXPECT_TRUE(bar.takesTouches());
  EXPECT_EQ(bar.release(kMiddle, true).kind, PowerTouchKind::middleUse);
}

TEST(Disarm, ABombOrTheEndDisarmsAndTurnsTheEggsBack) {
  PowerBar bar(0, 5, 5, 5);
  cloneChosen(bar);
  // The result tells the caller whether the eggs have to be turned back: true for a clone with a
  // chosen colour, false for atomize, which has no eggs to show.
  EXPECT_TRUE(bar.disarm(Armed::clone));
  EXPECT_EQ(bar.armed(), Armed::none);
  // A clone disarmed before the second colour is not used up, which is why cloneChosen can arm it
  // again further down.
  EXPECT_FALSE(bar.button(kClone).isUsed);

  bar.release(kAtomize, true);
  EXPECT_FALSE(bar.disarm(Armed::atomize));
  EXPECT_EQ(bar.armed(), Armed::none);

  cloneChosen(bar);
  EXPECT_TRUE(bar.endGame());
  EXPECT_EQ(bar.armed(), Armed::none);
  // The first call left nothing armed, so a second one has no eggs to turn back and changes
  // nothing.
  EXPECT_FALSE(bar.endGame());
}

TEST(Display, FollowsTheStockAndTheOnceFlag) {
  // The last three arguments are the stocks of atomize, the middle and the clone, so atomize
  // starts out spent.
  PowerBar bar(0, 0, 2, 1);
  EXPECT_EQ(bar.display(kAtomize), PowerDisplay::gastado);
  EXPECT_EQ(bar.display(kMiddle), PowerDisplay::normal);
  // spent and restock are both given the new stock itself, not a difference, and the display
  // follows from it: 0 gives gastado and 5 gives normal.
  bar.spent(kMiddle, 0);
  EXPECT_EQ(bar.display(kMiddle), PowerDisplay::gastado);
  // Leaving the store: a stock bought there restores the button; one still at 0 stays spent out.
  bar.restock(kAtomize, 5);
  bar.restock(kMiddle, 0);
  EXPECT_EQ(bar.display(kAtomize), PowerDisplay::normal);
  EXPECT_EQ(bar.button(kAtomize).num, 5);
  EXPECT_EQ(bar.display(kMiddle), PowerDisplay::gastado);
  // A spent clone keeps its once label whatever its stock.
  cloneSpent(bar);
  bar.spent(kClone, 0);
  bar.restock(kClone, 5);
  EXPECT_EQ(bar.display(kClone), PowerDisplay::once);
}

struct SpendCase {
  const char* name;
  PowerSlot slot;
  int modo;
  StoredTotals stock;
  std::int64_t stockAfter;
  GastadosColumn column;
  std::int64_t gastadosAfter;
  Events events;
  bool usedAtomize, usedMixed, usedClone;
};

class RestaSpecial : public ::testing::TestWithParam<SpendCase> {};

// The tally is changed in place while the stock and the counter come back in the plan, so both
// ways out of the call are checked. Comparing all three flags also catches a spend that marks a
// second power-up.
TEST_P(RestaSpecial, LowersTheStockRaisesItsCounterAndMarksTheTally) {
  const SpendCase& c = GetParam();
  TablaPartida tally;
  const SpendPlan plan = restaSpecial(c.slot, c.modo, c.stock, tally);
  EXPECT_EQ(plan.stock, c.stockAfter);
  EXPECT_EQ(plan.column, c.column);
  EXPECT_EQ(plan.gastados, c.gastadosAfter);
  EXPECT_EQ(plan.events, c.events);
  EXPECT_EQ(tally.used_atomize, c.usedAtomize);
  EXPECT_EQ(tally.used_mixed, c.usedMixed);
  EXPECT_EQ(tally.used_clone, c.usedClone);
}

StoredTotals stock(std::int64_t atomizeGastados, std::int64_t mixedGastados, std::int64_t desactiveGastados,
                   std::int64_t cloneGastados) {
  return StoredTotals{.atomize = 4,
                      .mixed = 3,
                      .clone = 2,
                      .atomize_gastados = atomizeGastados,
                      .mixed_gastados = mixedGastados,
                      .desactive_gastados = desactiveGastados,
                      .clone_gastados = cloneGastados,
                      .partidas_jugadas = 12};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestaSpecial,
    ::testing::Values(
        SpendCase{"first_power_up_ever_logs_the_games_played", kAtomize, 0, stock(0, 0, 0, 0), 3,
                  GastadosColumn::atomize, 1,
                  {"Partidas Jugadas antes de usar una magia: 12", "GASTA ATOMIZE"}, true, false, false},
        SpendCase{"desactive_in_time_mode", kMiddle, 0, stock(0, 4, 1, 0), 2, GastadosColumn::desactive, 2,
                  {"GASTA DESACTIVE"}, false, true, false},
        SpendCase{"mixed_in_moves_mode_from_the_same_stock", kMiddle, 1, stock(0, 4, 1, 0), 2,
                  GastadosColumn::mixed, 5, {"GASTA MIXED"}, false, true, false},
        SpendCase{"clone_after_another_power_up", kClone, 1, stock(0, 0, 0, 9), 1, GastadosColumn::clone, 10,
                  {"GASTA CLONE"}, false, false, true},
        SpendCase{"a_stock_already_at_zero_stays_zero", kAtomize, 0, StoredTotals{.atomize_gastados = 1}, 0,
                  GastadosColumn::atomize, 2, {"GASTA ATOMIZE"}, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quobs
