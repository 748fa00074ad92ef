// Purchases, spends and the gift-box reset against a real game database: what each stores, and
// that a refused write or a kill inside one leaves all of it or none of it.
#include "game/scripts/purchase_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <ostream>
#include <string>

#include "forked_database.h"
#include "game/scripts/stored_totals.h"
#include "temp_dir.h"

namespace quobs {

// Runs the store calls on a database with known amounts and compares the resulting GlobalRow with
// an expected one, both cached and reread from disk. Single tests pin the result of one action;
// the Interrupted suite takes actions from a table, kills the process or refuses a write partway,
// and expects the row SetUp saved. This printer stays outside the unnamed namespace because
// googletest finds it through the namespace of GlobalRow.
void PrintTo(const GlobalRow& g, std::ostream* os) {
  // A column may be empty; the dash tells that apart from a stored 0 in a failure message.
  const auto n = [](const Number& v) { return v ? std::to_string(*v) : std::string("-"); };
  *os << "quobs " << n(g.total_quobs) << ", spent " << n(g.quobs_gastados) << ", atomize " << n(g.atomize)
      << ", mixed " << n(g.mixed) << ", clone " << n(g.clone) << ", tiempo " << n(g.tiempo) << "/"
      << n(g.nivel_tiempo) << ", movimiento " << n(g.movimiento) << "/" << n(g.nivel_movimiento)
      << ", gastados " << n(g.atomize_gastados) << " " << n(g.mixed_gastados) << " " << n(g.desactive_gastados)
      << " " << n(g.clone_gastados) << ", box " << n(g.partidas_jugadas_cajas);
}

namespace {

// What the rules take of a row with nothing stored: a new player's levels of 1, and no flag set by
// a value other than 1.
TEST(StoredTotals, AbsentValuesReadAsTheirStartingOnes) {
  GlobalRow row;
  row.compartir_record = 2;
  row.entra_caja = 1;
  const StoredTotals t = storedTotalsFrom(row);
  EXPECT_EQ(t.nivel_tiempo, 1);
  EXPECT_EQ(t.nivel_movimiento, 1);
  EXPECT_EQ(t.total_quobs, 0);
  EXPECT_EQ(t.partidas_jugadas, 0);
  EXPECT_FALSE(t.compartir_record);
  EXPECT_TRUE(t.entra_caja);
}

// Covers one clone purchase at 5000 but not two, which the refusal in the first test relies on.
constexpr std::int64_t kQuobs = 7000;

class PurchaseStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    Database db(test::resourceDir(), docs.path(), quiet());
    db.getGlobal();
    ASSERT_TRUE(db.transaction([&] {
      db.setTotalQuobs(kQuobs);
      db.setAtomize(2);
      db.setMixed(1);
      db.setClone(0);
      db.setPartidasJugadasCajas(10);
    }));
    // Read after the transaction, so it holds the amounts above. Tests copy it and change just the
    // columns an action should touch.
    before = db.getGlobal();
  }

  static LogSink quiet() {
    return [](std::string_view) {};
  }

  GlobalRow reopen() {
    Database db(test::resourceDir(), docs.path(), quiet());
    return db.getGlobal();
  }

  test::TempDir docs;
  GlobalRow before;
};

TEST_F(PurchaseStoreTest, APowerUpPurchaseStoresCountTotalAndQuobsSpent) {
  Database db(test::resourceDir(), docs.path(), quiet());
  const PowerUpPurchase out = storePowerUpPurchase(db, PowerSlot::clone, purchaseEvent("clone", Shop::game));
  ASSERT_TRUE(out.bought);
  EXPECT_EQ(out.events, std::vector<std::string>{"COMPRA CLONE desde el GAME"});
  GlobalRow expected = before;
  expected.clone = 5;
  expected.total_quobs = kQuobs - 5000;
  expected.quobs_gastados = before.quobs_gastados.value() + 5000;
  EXPECT_EQ(db.getGlobal(), expected);
  EXPECT_EQ(reopen(), expected);
  // 2000 left: a second clone only sounds.
  EXPECT_FALSE(storePowerUpPurchase(db, PowerSlot::clone, std::nullopt).bought);
  EXPECT_EQ(reopen(), expected);
}

TEST_F(PurchaseStoreTest, TheMiddleSlotIsOneStockInBothModes) {
  Database db(test::resourceDir(), docs.path(), quiet());
  // Desactive bought in "VEZ-OZU" is the stock the "VUD-OVIR" mixed row shows.
  ASSERT_TRUE(storePowerUpPurchase(db, PowerSlot::middle, purchaseEvent(powerUpName(PowerSlot::middle, 0), Shop::store))
                  .bought);
  EXPECT_EQ(reopen().mixed, 6);
  EXPECT_EQ(stockOf(db.getGlobal(), PowerSlot::middle), 6);
  TablaPartida tally;
  // Mode 1 charges the mixed counter. The purchase above was named for mode 0, yet both use the
  // one stock: 1 + 5 = 6, then 6 - 1 = 5.
  const auto spend = storeSpend(db, PowerSlot::middle, 1, tally);
  ASSERT_TRUE(spend.has_value());
  EXPECT_EQ(reopen().mixed, 5);
  EXPECT_EQ(reopen().mixed_gastados, before.mixed_gastados.value() + 1);
  EXPECT_EQ(reopen().desactive_gastados, before.desactive_gastados);
  EXPECT_TRUE(tally.used_mixed);
}

TEST_F(PurchaseStoreTest, AnUpgradeStoresBudgetTotalAndLevelButNotQuobsSpent) {
  Database db(test::resourceDir(), docs.path(), quiet());
  const auto& upgrate = db.getUpgrate();
  ASSERT_GE(upgrate.size(), 15u);
  // Row 0 holds the price of the step that ends at level 2.
  const std::int64_t price = upgrate[0].precio_move.value();
  const UpgradePurchase out = storeUpgrade(db, 1);
  ASSERT_TRUE(out.bought());
  GlobalRow expected = before;
  expected.movimiento = before.movimiento.value() + 2;
  expected.nivel_movimiento = 2;
  expected.total_quobs = kQuobs - price;
  EXPECT_EQ(db.getGlobal(), expected);
  EXPECT_EQ(reopen(), expected);
}

TEST_F(PurchaseStoreTest, ASpendStoresStockAndCounterAndMarksTheTally) {
  Database db(test::resourceDir(), docs.path(), quiet());
  TablaPartida tally;
  ASSERT_TRUE(storeSpend(db, PowerSlot::atomize, 0, tally).has_value());
  EXPECT_TRUE(tally.used_atomize);
  GlobalRow expected = before;
  expected.atomize = 1;
  expected.atomize_gastados = before.atomize_gastados.value() + 1;
  EXPECT_EQ(reopen(), expected);
}

// Every action of this file, run on db.
struct Action {
  const char* name;
  // Returns whether the action was stored: the tests below expect false for a refused write and
  // true for a completed run.
  std::function<bool(Database&)> run;
  // A statement of the action, after which the process dies or the next write is refused.
  const char* firstWrite;
  // Refusing this late write means that earlier ones have already run and have to be undone.
  const char* lastWrite;
};

void PrintTo(const Action& a, std::ostream* os) { *os << a.name; }

const Action kActions[] = {
    {"power_ups",
     [](Database& db) { return storePowerUpPurchase(db, PowerSlot::atomize, std::nullopt).bought; },
     "atomize", "quobs_gastados"},
    {"upgrade_time", [](Database& db) { return storeUpgrade(db, 0).bought(); }, "tiempo", "nivel_tiempo"},
    {"upgrade_moves", [](Database& db) { return storeUpgrade(db, 1).bought(); }, "movimiento", "nivel_movimiento"},
    {"spend",
     [](Database& db) {
       TablaPartida tally;
       const bool stored = storeSpend(db, PowerSlot::clone, 0, tally).has_value();
       // The tally is marked only for a spend that was stored.
       return stored && tally.used_clone;
     },
     "clone", "clone_gastados"},
};

class Interrupted : public PurchaseStoreTest, public testing::WithParamInterface<Action> {};

TEST_P(Interrupted, AKillAfterTheFirstWriteStoresNothing) {
  // The action runs in a child process, so the result comes back as an exit code: 0 for death at
  // the trigger, 2 if the trigger could not be set, 3 if the action ran to its end.
  const int code = test::exitCodeInChild(docs.path(), [](Database& db) {
    if (!test::dieOn(db, std::string("AFTER UPDATE OF ") + GetParam().firstWrite + " ON global")) return 2;
    GetParam().run(db);
    // Reaching here means the trigger never fired.
    return 3;
  });
  ASSERT_EQ(code, 0) << "the kill point was not reached";
  EXPECT_EQ(reopen(), before);
}

TEST_P(Interrupted, ARefusedLastWriteStoresNothingAndRestoresTheCache) {
  test::LogLines log;
  Database db(test::resourceDir(), docs.path(), log.sink());
  db.getGlobal();
  // RAISE(ABORT) undoes only the statement that hit it, so the earlier writes disappear only if
  // the action rolls back its whole transaction. Being TEMP, the trigger does not exist for the
  // connection that reopen() makes.
  const std::string sql = std::string("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF ") + GetParam().lastWrite +
                          " ON global BEGIN SELECT RAISE(ABORT, 'refused'); END";
  ASSERT_EQ(sqlite3_exec(db.getDB(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(GetParam().run(db));
  EXPECT_TRUE(log.contains("write error!"));
  EXPECT_EQ(db.getGlobal(), before);
  EXPECT_EQ(reopen(), before);
}

TEST_P(Interrupted, KilledRightAfterItKeepsAllOfIt) {
  const int code = test::exitCodeInChild(docs.path(), [](Database& db) { return GetParam().run(db) ? 0 : 4; });
  ASSERT_EQ(code, 0);
  // Any difference passes here. It shows that the change outlived the process, not that the
  // amounts are right, so a new action also needs a test of its exact values.
  EXPECT_NE(reopen(), before);
}

// The name becomes part of the test's name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Actions, Interrupted, testing::ValuesIn(kActions),
                         [](const testing::TestParamInfo<Action>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quobs
