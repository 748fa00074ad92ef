// Purchases as plain rules: five power-ups for a price, one upgrade level, and their events.

#include "game/rules/purchase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quobs {
namespace {

using Events = std::vector<std::string>;

// The fields after event are the expected results. A refused purchase must hand back the count and
// wallet it was given, with no events.
struct PowerUpCase {
  const char* name;
  std::int64_t count;
  std::int64_t price;
  Wallet wallet;
  std::optional<std::string> event;
  bool bought;
  std::int64_t countAfter;
  std::int64_t totalAfter;
  std::int64_t gastadosAfter;
  Events events;
};

class BuyPowerUps : public ::testing::TestWithParam<PowerUpCase> {};

TEST_P(BuyPowerUps, TakesThePriceForFiveOrChangesNothing) {
  const PowerUpCase& c = GetParam();
  // The event is passed in ready-made, so the rule itself only decides whether it is reported. An
  // empty one does not stop the sale.
  const PowerUpPurchase out = buyPowerUps(c.count, c.price, c.wallet, c.event);
  EXPECT_EQ(out.bought, c.bought);
  EXPECT_EQ(out.count, c.countAfter);
  EXPECT_EQ(out.totalQuobs, c.totalAfter);
  EXPECT_EQ(out.quobsGastados, c.gastadosAfter);
  EXPECT_EQ(out.events, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuyPowerUps,
    ::testing::Values(
        PowerUpCase{"exact_total_buys_and_leaves_zero", 2, 500, {500, 100}, "E", true, 7, 0, 600, {"E"}},
        PowerUpCase{"one_quob_short_changes_nothing", 2, 500, {499, 100}, "E", false, 2, 499, 100, {}},
        PowerUpCase{"clone_takes_5000_and_counts_it_spent", 0, 5000, {12000, 0}, "E", true, 5, 7000, 5000, {"E"}},
        PowerUpCase{"no_event_still_buys", 0, 1000, {1000, 0}, std::nullopt, true, 5, 0, 1000, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuyPowerUps, SeveralInARowEachTakeThePriceUntilTheQuobsRunShort) {
  std::int64_t count = 0;
  // 1600 pays for three purchases at 500 and leaves 100, so the fourth pass is refused and ends
  // the loop with 3 × 5 = 15 power-ups.
  Wallet wallet{1600, 0};
  std::vector<std::int64_t> totals;
  for (int n = 0; n < 4; ++n) {
    const PowerUpPurchase out = buyPowerUps(count, 500, wallet, purchaseEvent("atomize", Shop::game));
    if (!out.bought) break;
    EXPECT_EQ(out.events, Events{"COMPRA ATOMIZE desde el GAME"});
    count = out.count;
    // Both amounts must be carried into the next purchase. Otherwise each pass would start from
    // 1600 again and no shortage would ever come.
    wallet = {out.totalQuobs, out.quobsGastados};
    totals.push_back(wallet.total_quobs);
  }
  EXPECT_EQ(totals, (std::vector<std::int64_t>{1100, 600, 100}));
  EXPECT_EQ(count, 15);
  EXPECT_EQ(wallet.quobs_gastados, 1500);
}

// An event of nullopt means that the name selects no power-up, whichever shop asks.
struct EventCase {
  const char* powerUp;
  Shop shop;
  std::optional<std::string> event;
};

class PurchaseEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(PurchaseEvent, NamesThePowerUpSoldAndTheShop) {
  EXPECT_EQ(purchaseEvent(GetParam().powerUp, GetParam().shop), GetParam().event);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PurchaseEvent,
    ::testing::Values(EventCase{"atomize", Shop::game, "COMPRA ATOMIZE desde el GAME"},
                      EventCase{"desactive", Shop::game, "COMPRA DESACTIVE desde el GAME"},
                      EventCase{"mixed", Shop::game, "COMPRA MIXED desde el GAME"},
                      EventCase{"clone", Shop::game, "COMPRA CLONE desde el GAME"},
                      EventCase{"atomize", Shop::store, "COMPRA ATOMIZE desde la STORE"},
                      EventCase{"desactive", Shop::store, "COMPRA DESACTIVE desde la STORE"},
                      EventCase{"mixed", Shop::store, "COMPRA MIXED desde la STORE"},
                      EventCase{"clone", Shop::store, "COMPRA CLONE desde la STORE"},
                      // Shown names, which the language files translate, select nothing.
                      EventCase{"ATOMIZE", Shop::game, std::nullopt}, EventCase{"Atom", Shop::game, std::nullopt},
                      EventCase{"", Shop::store, std::nullopt}));

// Only the middle slot's name depends on the mode: 0 gives desactive and 1 gives mixed. Its price
// is asked for without a mode, so both cost 1000.
TEST(PowerSlots, TheMiddleSlotSellsDesactiveInTimeAndMixedInMoves) {
  EXPECT_EQ(powerUpName(PowerSlot::middle, 0), "desactive");
  EXPECT_EQ(powerUpName(PowerSlot::middle, 1), "mixed");
  EXPECT_EQ(powerUpPrice(PowerSlot::atomize), 500);
  EXPECT_EQ(powerUpPrice(PowerSlot::middle), 1000);
  EXPECT_EQ(powerUpPrice(PowerSlot::clone), 5000);
}

// Prices of rows 1 to 15: 100 × the level.
std::vector<std::optional<std::int64_t>> prices() {
  std::vector<std::optional<std::int64_t>> p;
  // The price for leaving level n sits at index n - 1. The list ends at level 15, so level 16 has
  // no row.
  for (int level = 1; level <= 15; ++level) p.push_back(100 * level);
  return p;
}

// Both levels are set in every state, because the mode picks the one to raise while the
// first-upgrade event depends on the two together. The budgets stay at 60 and 20 whatever the
// level, so a successful case always expects 62 or 22.
UpgradeState state(int modo, std::int64_t nivelTiempo, std::int64_t nivelMovimiento, std::int64_t total) {
  UpgradeState s;
  s.modo = modo;
  s.nivel_tiempo = nivelTiempo;
  s.nivel_movimiento = nivelMovimiento;
  s.tiempo = 60;
  s.movimiento = 20;
  s.total_quobs = total;
  // This number shows up in the text of the first-upgrade event.
  s.partidas_jugadas = 7;
  s.prices = prices();
  return s;
}

// level, budget and total are the values after the attempt, equal to the starting ones when it is
// refused. nextPrice belongs to the level then held: going from 3 to 4 costs 300 and shows 400. It
// is empty at level 16 and where the row has no price.
struct UpgradeCase {
  const char* name;
  UpgradeState state;
  UpgradeRefusal refusal;
  std::int64_t level;
  std::int64_t budget;
  std::int64_t total;
  std::optional<std::int64_t> nextPrice;
  Events events;
};

class BuyUpgrade : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(BuyUpgrade, RaisesTheModesBudgetByTwoForTheLevelsPrice) {
  const UpgradeCase& c = GetParam();
  const UpgradePurchase out = buyUpgrade(c.state);
  EXPECT_EQ(out.refusal, c.refusal);
  EXPECT_EQ(out.level, c.level);
  EXPECT_EQ(out.budget, c.budget);
  EXPECT_EQ(out.totalQuobs, c.total);
  EXPECT_EQ(out.nextPrice, c.nextPrice);
  EXPECT_EQ(out.events, c.events);
}

// The level must be from 1 to 15, since it indexes the price list. 5000 quobs would cover any of
// those prices, so a refusal can only come from the missing row and not from a shortage.
UpgradeState withoutRow(int level) {
  UpgradeState s = state(0, level, 1, 5000);
  s.prices[level - 1] = std::nullopt;
  return s;
}

// The UPGRADE events name the level being left, and the moves mode adds a second event with the
// level reached: 3, then 4. The first-upgrade event comes before them and needs both modes at
// level 1, which is why a time level of 2 suppresses it for the moves mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuyUpgrade,
    ::testing::Values(
        UpgradeCase{"time_from_level_3_logs_its_level_only", state(0, 3, 1, 1000), UpgradeRefusal::none, 4, 62, 700,
                    400, {"UPGRADE VEZ-OZU NIVEL: 3"}},
        UpgradeCase{"moves_from_level_3_logs_level_and_number", state(1, 1, 3, 1000), UpgradeRefusal::none, 4, 22,
                    700, 400, {"UPGRADE VUD-OVIR NIVEL: 3", "COMPRA UPGRADE VUD-OVIR NUMERO: 4"}},
        UpgradeCase{"first_upgrade_ever_logs_the_games_played", state(0, 1, 1, 100), UpgradeRefusal::none, 2, 62, 0,
                    200, {"Hace el primer upgrade en la partida numero: 7", "UPGRADE VEZ-OZU NIVEL: 1"}},
        UpgradeCase{"first_in_this_mode_after_the_other_is_not_the_first", state(1, 2, 1, 100),
                    UpgradeRefusal::none, 2, 22, 0, 200,
                    {"UPGRADE VUD-OVIR NIVEL: 1", "COMPRA UPGRADE VUD-OVIR NUMERO: 2"}},
        UpgradeCase{"one_quob_short_only_sounds", state(0, 1, 1, 99), UpgradeRefusal::shortage, 1, 60, 99, 100, {}},
        UpgradeCase{"level_15_reaches_the_maximum", state(0, 15, 1, 1500), UpgradeRefusal::none, 16, 62, 0,
                    std::nullopt, {"UPGRADE VEZ-OZU NIVEL: 15"}},
        UpgradeCase{"level_16_only_sounds_however_rich", state(1, 1, 16, 1000000), UpgradeRefusal::maximo, 16, 20,
                    1000000, std::nullopt, {}},
        UpgradeCase{"a_missing_price_row_is_not_for_sale", withoutRow(4), UpgradeRefusal::noPrice, 4, 60, 5000,
                    std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuyUpgrade, AWholeRunOfLevelsLogsTheFirstUpgradeOnceAndStopsAt16) {
  // The million quobs far exceed the cost of all fifteen levels, so the only refusal this run can
  // meet is the maximum.
  UpgradeState s = state(1, 1, 1, 1000000);
  Events all;
  int bought = 0;
  // Twenty touches are more than the fifteen levels for sale: the last five must each be refused
  // without an event.
  for (int touch = 0; touch < 20; ++touch) {
    const UpgradePurchase out = buyUpgrade(s);
    if (!out.bought()) {
      EXPECT_EQ(out.refusal, UpgradeRefusal::maximo);
      EXPECT_TRUE(out.events.empty());
      continue;
    }
    ++bought;
    all.insert(all.end(), out.events.begin(), out.events.end());
    // The level, budget and total feed the next purchase. If the level were not carried over,
    // every touch would buy level 2 again and log another first upgrade.
    s.nivel_movimiento = out.level;
    s.movimiento = out.budget;
    s.total_quobs = out.totalQuobs;
  }
  EXPECT_EQ(bought, 15);
  EXPECT_EQ(s.nivel_movimiento, kNivelMaximo);
  // Fifteen upgrades of 2 moves each add 30 to the starting 20.
  EXPECT_EQ(s.movimiento, 20 + 30);
  // The levels 1 to 15 add up to 120, so the run costs 12000 and leaves 988000.
  EXPECT_EQ(s.total_quobs, 1000000 - 100 * (15 * 16 / 2));
  // rfind with position 0 matches only at the start of the text, which leaves out the games-played
  // number at its end.
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const std::string& e) { return e.rfind("Hace el primer upgrade", 0) == 0; }),
            1);
  // The time mode's first upgrade later is not the first any more.
  s.modo = 0;
  // The time level is still 1, but the moves level is now 16, so only the ordinary upgrade event
  // is expected.
  EXPECT_EQ(buyUpgrade(s).events, Events{"UPGRADE VEZ-OZU NIVEL: 1"});
}

}  // namespace
}  // namespace quobs
