// The gift-box payment against a real game database: what each prize stores, the spent box and
// the first-visit flag, and that a refused write leaves none of them.
#include "game/scripts/premio_caja_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace quobs {
namespace {

class PremioCajaStoreTest : public testing::Test {
 protected:
  void SetUp() override { prepare(docs); }

  // 1000 quobs, stocks 2, 3 and 4, a pending bonus of 8, a full box never opened before.
  static void prepare(const test::TempDir& dir) {
    Database db(test::resourceDir(), dir.path(), quiet());
    db.getGlobal();
    ASSERT_TRUE(db.transaction([&] {
      db.setTotalQuobs(1000);
      db.setAtomize(2);
      db.setMixed(3);
      db.setClone(4);
      db.setPremioCaja(8);
      db.setPartidasJugadasCajas(10);
    }));
  }

  static LogSink quiet() {
    return [](std::string_view) {};
  }

  GlobalRow reopen() {
    Database db(test::resourceDir(), docs.path(), quiet());
    return db.getGlobal();
  }

  test::TempDir docs;
};

struct PaidCase {
  PrizeKind kind;
  std::int64_t premio;
  PrizeStock stored;
};

TEST_F(PremioCajaStoreTest, EachPrizeIsStoredInItsColumnWithTheSpentBoxAndTheFirstVisit) {
  const std::vector<PaidCase> cases = {{PrizeKind::quobs, 500, {1500, 2, 3, 4, 8}},
                                       {PrizeKind::atomize, 5, {1000, 7, 3, 4, 8}},
                                       {PrizeKind::mixed, 2, {1000, 2, 5, 4, 8}},
                                       {PrizeKind::clone, 1, {1000, 2, 3, 5, 8}},
                                       {PrizeKind::modo, 5, {1000, 2, 3, 4, 5}},
                                       {PrizeKind::nothing, 900, {1000, 2, 3, 4, 8}}};
  for (const PaidCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    test::TempDir fresh;
    prepare(fresh);
    Database db(test::resourceDir(), fresh.path(), quiet());
    ASSERT_EQ(db.getGlobal().entra_caja, 0);
    ASSERT_TRUE(storePrize(db, c.kind, c.premio));
    // The cached row, the bonus included, matches what a fresh start reads.
    EXPECT_EQ(prizeStockFrom(db.getGlobal()), c.stored);
    Database again(test::resourceDir(), fresh.path(), quiet());
    EXPECT_EQ(prizeStockFrom(again.getGlobal()), c.stored);
    EXPECT_EQ(again.getGlobal().entra_caja, 1);
    EXPECT_EQ(db.getGlobal().partidas_jugadas_cajas, 0);
    EXPECT_EQ(again.getGlobal().partidas_jugadas_cajas, 0);
  }
}

TEST_F(PremioCajaStoreTest, LaterBoxesLeaveTheFirstVisitAsItIs) {
  Database db(test::resourceDir(), docs.path(), quiet());
  ASSERT_TRUE(storePrize(db, PrizeKind::quobs, 100));
  ASSERT_TRUE(storePrize(db, PrizeKind::quobs, 100));
  EXPECT_EQ(reopen().entra_caja, 1);
  EXPECT_EQ(reopen().total_quobs, 1200);
}

TEST_F(PremioCajaStoreTest, ARefusedWriteStoresNeitherPrizeNorSpentBoxNorFirstVisit) {
  for (const PrizeKind kind : {PrizeKind::quobs, PrizeKind::modo}) {
    Database db(test::resourceDir(), docs.path(), quiet());
    const GlobalRow before = db.getGlobal();
    // The prize's own write is refused after `entra_caja` was already written.
    const char* column = kind == PrizeKind::quobs ? "total_quobs" : "premio_caja";
    const std::string sql = std::string("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF ") + column +
                            " ON global BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    ASSERT_EQ(sqlite3_exec(db.getDB(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(storePrize(db, kind, 30));
    EXPECT_EQ(db.getGlobal(), before);
    EXPECT_EQ(reopen().entra_caja, 0);
    EXPECT_EQ(reopen().partidas_jugadas_cajas, 10);
    EXPECT_EQ(prizeStockFrom(reopen()), prizeStockFrom(before));
  }
}

TEST(UnlockedOrdinary, CountsOnlyIdsOneToForty) {
  std::vector<LogroRow> logros(45);
  // Ids start at 1, so id 1 is logros[0]. Of the six set here 1, 14 and 40 count, and 41, 42 and
  // 45 lie past the limit. Id 3, whose block is empty, must not count either.
  for (int id : {1, 14, 40, 41, 42, 45}) logros[id - 1].block = 1;
  logros[2].block = std::nullopt;
  EXPECT_EQ(unlockedOrdinary(logros), 3);
  EXPECT_EQ(unlockedOrdinary({}), 0);
}

}  // namespace
}  // namespace quobs
