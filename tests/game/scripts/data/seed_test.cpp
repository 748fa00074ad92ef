// The seed the build makes from resources/database.sql holds what the game relies on.
#include <gtest/gtest.h>

#include "game/scripts/data/database.h"
#include "game/scripts/data/schema.h"
#include "temp_dir.h"

namespace quobs {
namespace {

TEST(Seed, HasEveryTableAndColumnTheGameUses) {
  // Checked on a copy: other tests read the seed at the same time.
  test::TempDir dir;
  std::filesystem::copy_file(test::resourceDir() / "database.db", dir.path() / "seed.db");
  EXPECT_EQ(checkGameDatabase(dir.path() / "seed.db"), "");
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
  ASSERT_TRUE(g.partidas_jugadas_cajas.has_value());
  EXPECT_GE(*g.partidas_jugadas_cajas, 0);
  EXPECT_LE(*g.partidas_jugadas_cajas, 10);
  EXPECT_EQ(g.sound, 1);
  EXPECT_EQ(g.fx, 1);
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
  for (std::size_t k = 0; k < 15; ++k) {
    ASSERT_TRUE(rows[k].precio_time && rows[k].precio_move) << "row " << k + 1;
    EXPECT_GT(*rows[k].precio_time, 0);
    if (k > 0) {
      EXPECT_GT(*rows[k].precio_time, *rows[k - 1].precio_time) << "row " << k + 1;
      EXPECT_GT(*rows[k].precio_move, *rows[k - 1].precio_move) << "row " << k + 1;
    }
  }
  const std::vector<PremioCajaRow>& premios = db.getPremiosCaja();
  ASSERT_FALSE(premios.empty());
  for (const PremioCajaRow& p : premios) {
    EXPECT_TRUE(p.id && p.premio && p.numero_veces);
    EXPECT_FALSE(p.nombre.empty());
  }
}

}  // namespace
}  // namespace quobs
