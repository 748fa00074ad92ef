// The seed the build makes from resources/database.sql holds what the game relies on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "game/scripts/data/database.h"
#include "game/scripts/data/schema.h"
#include "game/scripts/data/seed_reference.h"
#include "temp_dir.h"

namespace quobs {
namespace {

TEST(Seed, IsIntactAndHasEveryTableAndColumnTheGameUses) {
  test::LogLines log;
  SeedReference seed(test::resourceDir() / "database.db", log.sink());
  // Has to be checked as well as the schema: a rebuilt seed would pass the next line even if the
  // shipped file were damaged.
  EXPECT_FALSE(seed.rebuilt()) << testing::PrintToString(log.lines);
  EXPECT_EQ(checkGameDatabase(seed.db()), "");
}

// The copy compiled into the program is the same seed, for when the shipped file is damaged.
TEST(Seed, BuiltFromTheProgramsOwnSqlIsTheShippedOne) {
  test::TempDir none;
  test::LogLines log;
  // The directory is empty, so there is no file to use and the seed has to be built from the
  // compiled-in SQL.
  SeedReference rebuilt(none.path() / "database.db", log.sink());
  ASSERT_TRUE(rebuilt.rebuilt());
  ASSERT_EQ(checkGameDatabase(rebuilt.db()), "");
  SeedReference shipped(test::resourceDir() / "database.db", log.sink());
  // The helper below reads just one row, so group_concat folds a whole table into one value. For
  // global the first row is compared column by column.
  for (const char* sql : {"SELECT group_concat(sql, ';') FROM sqlite_schema", "SELECT * FROM global",
                          "SELECT group_concat(block) FROM logros", "SELECT group_concat(precio_time || '/' || precio_move) FROM upgrate",
                          "SELECT group_concat(premio_texto) FROM premios_caja"}) {
    const auto first = [&](sqlite3* db) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
      std::string row;
      // Columns are joined with a bar after each, so the values 1 and PLAYER give "1|PLAYER|". A
      // NULL column adds nothing, not even its bar.
      if (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
          if (const auto* t = sqlite3_column_text(stmt, c)) row += reinterpret_cast<const char*>(t) + std::string("|");
      sqlite3_finalize(stmt);
      return row;
    };
    EXPECT_EQ(first(rebuilt.db()), first(shipped.db())) << sql;
    // A query that fails on both databases gives two empty strings, which would compare equal
    // above.
    EXPECT_FALSE(first(rebuilt.db()).empty()) << sql;
  }
}

TEST(Seed, StartsANewPlayerAtTheBeginning) {
  test::TempDir docs;
  Database db(test::resourceDir(), docs.path(), [](std::string_view) {});
  const GlobalRow& g = db.getGlobal();
  // Read back as numbers, so none of these may be absent.
  for (Number GlobalRow::*field :
       {&GlobalRow::lenguaje, &GlobalRow::tutorial, &GlobalRow::tuto_time, &GlobalRow::tuto_move,
        &GlobalRow::premio_caja, &GlobalRow::partidas_jugadas, &GlobalRow::quobs_gastados,
        &GlobalRow::atomize_gastados, &GlobalRow::mixed_gastados, &GlobalRow::desactive_gastados,
        &GlobalRow::clone_gastados, &GlobalRow::entra_info, &GlobalRow::entra_caja,
        &GlobalRow::compartir_logro, &GlobalRow::compartir_record})
    EXPECT_EQ(g.*field, 0);
  EXPECT_EQ(g.nivel_tiempo, 1);
  EXPECT_EQ(g.nivel_movimiento, 1);
  // Must stop the test when the value is absent, since the next lines dereference it.
  ASSERT_TRUE(g.partidas_jugadas_cajas.has_value());
  EXPECT_GE(*g.partidas_jugadas_cajas, 0);
  EXPECT_LE(*g.partidas_jugadas_cajas, 10);
  EXPECT_EQ(g.sound, 1);
  EXPECT_EQ(g.fx, 1);
  // An absent value counts as 0 here and so fails the check.
  EXPECT_GT(g.tiempo.value_or(0), 0);
  EXPECT_GT(g.movimiento.value_or(0), 0);

  const std::vector<LogroRow>& logros = db.getLogros();
  ASSERT_EQ(logros.size(), 45u);
  for (const LogroRow& logro : logros) EXPECT_EQ(logro.block, 0);
}

TEST(Seed, UpgradePricesRiseOverTheFifteenLevels) {
  test::TempDir docs;
  Database db(test::resourceDir(), docs.path(), [](std::string_view) {});
  const std::vector<UpgrateRow>& rows = db.getUpgrate();
  ASSERT_GE(rows.size(), 15u);
  // Index k is level k + 1, so k = 14 is the fifteenth level. The first row has no predecessor to
  // compare with; from the second on, an equal price fails too.
  for (std::size_t k = 0; k < 15; ++k) {
    ASSERT_TRUE(rows[k].precio_time && rows[k].precio_move) << "row " << k + 1;
    EXPECT_GT(*rows[k].precio_time, 0);
    if (k > 0) {
      EXPECT_GT(*rows[k].precio_time, *rows[k - 1].precio_time) << "row " << k + 1;
      EXPECT_GT(*rows[k].precio_move, *rows[k - 1].precio_move) << "row " << k + 1;
    }
  }
  const std::vector<PremioCajaRow>& premios = db.getPremiosCaja();
  // Without this an empty table would pass, because the loop below would check nothing.
  ASSERT_FALSE(premios.empty());
  for (const PremioCajaRow& p : premios) {
    EXPECT_TRUE(p.id && p.premio && p.numero_veces);
    EXPECT_FALSE(p.nombre.empty());
  }
}

}  // namespace
}  // namespace quobs
