/*
 * Runs Database against real SQLite files in a temporary documents directory. A test opens a
 * Database, changes it through setters or transactions, and compares the cached rows it holds by
 * reference with what the file contains. Destroying that Database and opening another on the same
 * directory stands for a restart, so values seen then come from the file and not from the old
 * cache. Later tests make writes fail, throw inside transactions, or take away the seed or the
 * directory, and check that cache and file still agree or that the failure is reported.
 */
#include "game/scripts/data/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>

#include "game/scripts/data/schema.h"
#include "temp_dir.h"

namespace quobs {
namespace {

using test::LogLines;
using test::TempDir;

// Every Database a test opens through open() shares one documents directory and one log. The
// Database objects are locals of the test body, so they are gone before docs and log are
// destroyed.
class DatabaseTest : public testing::Test {
 protected:
  std::unique_ptr<Database> open() {
    return std::make_unique<Database>(test::resourceDir(), docs.path(), log.sink());
  }

  // Reads one column of the stored global row straight from the file.
  std::string stored(const char* column) {
    // A separate connection sees only committed data, so this checks the file itself and not the
    // state of the Database under test. The column text is pasted into the query, which is why an
    // expression such as typeof(tiempo) works too.
    sqlite3* db = nullptr;
    sqlite3_open_v2((docs.path() / "database.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT ") + column + " FROM global").c_str(), -1, &stmt,
                       nullptr);
    // This value comes back when the open, the query or the row fails, and also for a NULL column.
    // It differs from a stored empty string, which comes back as "".
    std::string value = "<none>";
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements. Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }

  // Makes every update of `column` fail, as a full disk or a locked file would.
  static void refuseUpdatesOf(Database& db, const std::string& column) {
    // A TEMP trigger belongs to this connection alone, so the file's schema stays as it was and
    // other connections can still write the column. ABORT undoes just the failing statement and
    // leaves an open transaction open, so rolling back the earlier writes is left to Database.
    const std::string sql = "CREATE TEMP TRIGGER refuse_" + column + " BEFORE UPDATE OF " +
                            column + " ON global BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(sqlite3_exec(db.getDB(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }

  TempDir docs;
  LogLines log;
};

TEST_F(DatabaseTest, FirstOpenCopiesTheSeedAndTheSecondFindsIt) {
  const std::string seed = (test::resourceDir() / "database.db").string();
  const std::string working = (docs.path() / "database.db").string();
  {
    auto db = open();
    EXPECT_EQ(db->copyResult(), CopyResult::Copied);
    // Comparing the whole vector also fixes the order, seed before working copy, and shows that
    // nothing else was logged.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"File found: " + seed,
                                                   "File does not exist: " + working}));
    db->getGlobal();
    EXPECT_EQ(db->getLenguaje(), 0);
    // Equal bytes after the reads show that opening and reading wrote nothing into the new copy.
    EXPECT_EQ(test::readBytes(working), test::readBytes(seed));
  }
  // Without this the first open's lines would still be in the comparison below.
  log.lines.clear();
  auto db = open();
  EXPECT_EQ(db->copyResult(), CopyResult::Found);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"File found: " + seed, "File found: " + working}));
}

// Every setter against the field it must fill: a setter wired to the wrong column
// shows up here as a value stored in one place and read back from another.
struct SetterCase {
  // The column name is used to query the file and the member pointer to look into the cached row,
  // so one loop can check both places for every setter.
  const char* column;
  std::function<bool(Database&, std::int64_t)> set;
  Number GlobalRow::*field;
};

// Setters that take no value are wrapped in lambdas that drop the argument. setPremioCaja and
// setPuntuacionQuobs are absent because their cache does not follow the common pattern; each has
// its own test below.
std::vector<SetterCase> numberSetters() {
  using D = Database;
  using G = GlobalRow;
  return {
      {"nivel_tiempo", &D::setNivelTiempo, &G::nivel_tiempo},
      {"nivel_movimiento", &D::setNivelMovimiento, &G::nivel_movimiento},
      {"tiempo", &D::setTiempo, &G::tiempo},
      {"movimiento", &D::setMovimiento, &G::movimiento},
      {"total_quobs", &D::setTotalQuobs, &G::total_quobs},
      {"quobs_gastados", &D::setQuobsGastados, &G::quobs_gastados},
      {"atomize", &D::setAtomize, &G::atomize},
      {"mixed", &D::setMixed, &G::mixed},
      {"clone", &D::setClone, &G::clone},
      {"atomize_gastados", &D::setAtomizeGastados, &G::atomize_gastados},
      {"mixed_gastados", &D::setMixedGastados, &G::mixed_gastados},
      {"desactive_gastados", &D::setDesactiveGastados, &G::desactive_gastados},
      {"clone_gastados", &D::setCloneGastados, &G::clone_gastados},
      {"partidas_jugadas", &D::setPartidasJugadas, &G::partidas_jugadas},
      {"partidas_jugadas_cajas", &D::setPartidasJugadasCajas, &G::partidas_jugadas_cajas},
      {"record_time", &D::setRecordTime, &G::record_time},
      {"record_move", &D::setRecordMove, &G::record_move},
      {"ultima_time", &D::setUltimaTime, &G::ultima_time},
      {"ultima_move", &D::setUltimaMove, &G::ultima_move},
      {"validar_record", &D::setValidarRecord, &G::validar_record},
      {"lenguaje", &D::setLenguaje, &G::lenguaje},
      {"compartir_logro", &D::setCompartirLogro, &G::compartir_logro},
      {"compartir_record", &D::setCompartirRecord, &G::compartir_record},
      {"sound", &D::setSound, &G::sound},
      {"fx", &D::setFx, &G::fx},
      {"vibrate", &D::setVibrate, &G::vibrate},
      {"caja_activa", &D::setCajaActiva, &G::caja_activa},
      {"nivel_caja", &D::setNivelCaja, &G::nivel_caja},
      {"tutorial", [](D& d, std::int64_t) { return d.setTutorial(); }, &G::tutorial},
      {"tuto_time", [](D& d, std::int64_t) { return d.setTutoTime(); }, &G::tuto_time},
      {"tuto_move", [](D& d, std::int64_t) { return d.setTutoMove(); }, &G::tuto_move},
      {"entra_info", [](D& d, std::int64_t) { return d.setEntraInfo(); }, &G::entra_info},
      {"entra_caja", [](D& d, std::int64_t) { return d.setEntraCaja(); }, &G::entra_caja},
  };
}

// The value case i stores: distinct per column, and 1 for the flag setters.
std::int64_t valueFor(std::size_t i, const SetterCase& c) {
  const std::string_view flags[] = {"tutorial", "tuto_time", "tuto_move", "entra_info",
                                    "entra_caja"};
  // One side is a string_view, so this compares characters and not pointers.
  for (std::string_view flag : flags)
    if (c.column == flag) return 1;
  // A step of 7 keeps the values apart: index 0 gives 1000, and index 4, total_quobs, gives 1028.
  // Reordering the list changes the values but not their distinctness.
  return 1000 + static_cast<std::int64_t>(i) * 7;
}

TEST_F(DatabaseTest, EverySetterUpdatesItsFieldAndItsColumnAndSurvivesARestart) {
  const auto cases = numberSetters();
  const std::string nick = "O'Brien \"Ñoño\" Юля 小明";
  {
    auto db = open();
    GlobalRow& global = db->getGlobal();
    // All setters run on one open database, so a setter that also overwrites an earlier column
    // passes here but is caught by the loop after the reopen.
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::int64_t value = valueFor(i, cases[i]);
      ASSERT_TRUE(cases[i].set(*db, value)) << cases[i].column;
      EXPECT_EQ(global.*cases[i].field, value) << cases[i].column;
      EXPECT_EQ(stored(cases[i].column), std::to_string(value)) << cases[i].column;
    }
    ASSERT_TRUE(db->setNick(nick));
    EXPECT_EQ(global.nick, nick);
  }
  auto db = open();
  const GlobalRow& global = db->getGlobal();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(global.*cases[i].field, valueFor(i, cases[i])) << cases[i].column;
  EXPECT_EQ(global.nick, nick);
}

TEST_F(DatabaseTest, NicknamesAreStoredAsGivenNeverAsSql) {
  // The explicit length of 6 keeps the zero byte and the "in" after it; built from the literal
  // alone, the string would end at "nul".
  const std::string nicks[] = {"it's", "'); DROP TABLE global; --", "a\"b", "", "   ",
                               "Ünal ñ 日本", std::string("nul\0in", 6)};
  for (const std::string& nick : nicks) {
    {
      auto db = open();
      ASSERT_TRUE(db->setNick(nick));
    }
    // Reopening makes the nickname come from the file; the first Database would have it in its
    // cache already.
    auto db = open();
    EXPECT_EQ(db->getGlobal().nick, nick);
  }
}

TEST_F(DatabaseTest, GettersRefillTheSameObjectsInPlace) {
  auto db = open();
  // These references are taken once and compared by address later: a getter that returned a new
  // object would leave other holders looking at stale data.
  GlobalRow& first = db->getGlobal();
  std::vector<LogroRow>& logros = db->getLogros();
  ASSERT_TRUE(db->setSound(0));
  // Another holder (the sound module) sees the setter's change through its reference.
  EXPECT_EQ(first.sound, 0);
  // A write behind the cache's back shows after the next read, in the same object.
  sqlite3_exec(db->getDB(), "UPDATE global SET fx = 0; UPDATE logros SET block = 1 WHERE id = 3",
               nullptr, nullptr, nullptr);
  EXPECT_EQ(&db->getGlobal(), &first);
  EXPECT_EQ(first.fx, 0);
  EXPECT_EQ(&db->getLogros(), &logros);
  EXPECT_EQ(logros[2].block, 1);
}

TEST_F(DatabaseTest, SetPremioCajaStoresButLeavesTheCachedBonus) {
  {
    auto db = open();
    GlobalRow& global = db->getGlobal();
    // The cached bonus is set by hand so that it differs from the 0 stored next. The setter must
    // report success and still leave this 5 alone.
    global.premio_caja = 5;
    ASSERT_TRUE(db->setPremioCaja(0));
    EXPECT_EQ(global.premio_caja, 5);
    EXPECT_EQ(stored("premio_caja"), "0");
  }
  auto db = open();
  EXPECT_EQ(db->getGlobal().premio_caja, 0);
}

TEST_F(DatabaseTest, SetPuntuacionQuobsIsCachedButNeverReadBack) {
  {
    auto db = open();
    GlobalRow& global = db->getGlobal();
    ASSERT_TRUE(db->setPuntuacionQuobs(77));
    EXPECT_EQ(global.puntuacion_quobs, 77);
    // A repeated read does not reset this field, so 77 survives in the cache. A new Database
    // starts with it absent even though the file holds 77.
    db->getGlobal();
    EXPECT_EQ(global.puntuacion_quobs, 77);
  }
  EXPECT_EQ(stored("puntuacion_quobs"), "77");
  auto db = open();
  EXPECT_EQ(db->getGlobal().puntuacion_quobs, std::nullopt);
}

TEST_F(DatabaseTest, SetBlockUnlocksOneAchievementOnly) {
  {
    auto db = open();
    std::vector<LogroRow>& logros = db->getLogros();
    // Achievements are numbered from 1 and the vector from 0, so number 7 is logros[6]. The loop
    // checks the other entries as well, to catch an update without a row condition.
    ASSERT_TRUE(db->setBlock(7));
    for (std::size_t n = 1; n <= logros.size(); ++n)
      EXPECT_EQ(logros[n - 1].block, n == 7 ? 1 : 0) << "cached entry " << n;
  }
  auto db = open();
  const std::vector<LogroRow>& logros = db->getLogros();
  ASSERT_EQ(logros.size(), 45u);
  for (std::size_t n = 1; n <= logros.size(); ++n)
    EXPECT_EQ(logros[n - 1].block, n == 7 ? 1 : 0) << "stored row " << n;
}

TEST_F(DatabaseTest, GetLenguajeFollowsTheCachedRow) {
  auto db = open();
  db->getGlobal();
  EXPECT_EQ(db->getLenguaje(), 0);
  ASSERT_TRUE(db->setLenguaje(3));
  // No getGlobal call stands between the setter and this read, so the new value must come from the
  // row the setter updated.
  EXPECT_EQ(db->getLenguaje(), 3);
}

// A working copy whose columns were declared as text (an older file, or one edited by
// hand) keeps its numbers as text; the cache must still see numbers.
TEST_F(DatabaseTest, NumbersAreReadFromTextColumnsAndOddValuesAreAbsent) {
  { auto db = open(); }
  // For columns a and b these become "a, b" and "a TEXT, b TEXT". Both follow the schema's order,
  // so the INSERT below puts each value under its own name.
  std::string columns, typed;
  for (const std::string& column : gameSchema().front().columns) {
    columns += (columns.empty() ? "" : ", ") + column;
    typed += (typed.empty() ? "" : ", ") + column + " TEXT";
  }
  test::runSql(docs.path() / "database.db",
               "CREATE TABLE g (" + typed + "); INSERT INTO g SELECT " + columns +
                   " FROM global; DROP TABLE global; ALTER TABLE g RENAME TO global;"
                   "UPDATE global SET tiempo = '12', movimiento = ' 40 ', total_quobs = 'lots',"
                   " atomize = NULL, mixed = '', clone = '2.0';"
                   "UPDATE upgrate SET precio_time = 'cheap' WHERE id = 1;");
  // Checks the premise of the test: if the rebuilt table still held integers, the expectations
  // below would prove nothing about text.
  EXPECT_EQ(stored("typeof(tiempo)"), "text");

  auto db = open();
  // Text columns do not make the copy unusable, so it is found and not replaced by a fresh one.
  ASSERT_EQ(db->copyResult(), CopyResult::Found);
  const GlobalRow& global = db->getGlobal();
  // Surrounding spaces and a zero fraction are accepted, so ' 40 ' gives 40 and '2.0' gives 2.
  // Words, NULL and empty text give an absent value, not 0.
  EXPECT_EQ(global.tiempo, 12);
  EXPECT_EQ(global.movimiento, 40);
  EXPECT_EQ(global.total_quobs, std::nullopt);
  EXPECT_EQ(global.atomize, std::nullopt);
  EXPECT_EQ(global.mixed, std::nullopt);
  EXPECT_EQ(global.clone, 2);
  EXPECT_EQ(global.nivel_tiempo, 1);
  // One unreadable price leaves only its own field absent; the next row is still read.
  EXPECT_EQ(db->getUpgrate().at(0).precio_time, std::nullopt);
  EXPECT_EQ(db->getUpgrate().at(1).precio_time, 250);
}

TEST_F(DatabaseTest, AFailedSetterLeavesTheCacheAsItWas) {
  auto db = open();
  GlobalRow& global = db->getGlobal();
  const Number before = global.total_quobs;
  refuseUpdatesOf(*db, "total_quobs");
  EXPECT_FALSE(db->setTotalQuobs(999));
  EXPECT_EQ(global.total_quobs, before);
  EXPECT_TRUE(log.contains("write error! total_quobs"));
  // Other columns still write.
  EXPECT_TRUE(db->setAtomize(9));

  db->close();
  // A copy by value is needed, since global is a reference into the cache that the failed setters
  // could change.
  const GlobalRow copy = global;
  EXPECT_FALSE(db->setAtomize(1));
  EXPECT_FALSE(db->setNick("x"));
  EXPECT_FALSE(db->setBlock(1));
  EXPECT_EQ(global, copy);
}

TEST_F(DatabaseTest, ATransactionCommitsEveryWriteTogether) {
  auto db = open();
  GlobalRow& global = db->getGlobal();
  const std::int64_t quobs = global.total_quobs.value();
  // The setter results can be ignored inside the work, because a failed one makes transaction()
  // itself return false.
  const bool committed = db->transaction([&] {
    global.total_quobs = quobs - 100;  // the shop lowers the cached total itself
    db->setTotalQuobs(quobs - 100);
    db->setAtomize(global.atomize.value() + 5);
    db->setQuobsGastados(100);
  });
  EXPECT_TRUE(committed);
  // The first Database is still open here, so a second connection seeing the new values shows that
  // they were committed and not merely pending.
  auto again = std::make_unique<Database>(test::resourceDir(), docs.path(), log.sink());
  const GlobalRow& reread = again->getGlobal();
  EXPECT_EQ(reread.total_quobs, quobs - 100);
  EXPECT_EQ(reread.quobs_gastados, 100);
  EXPECT_EQ(reread, global);
}

TEST_F(DatabaseTest, AFailedWriteRollsBackTheWholeTransactionAndItsCacheChanges) {
  auto db = open();
  GlobalRow& global = db->getGlobal();
  std::vector<LogroRow>& logros = db->getLogros();
  const GlobalRow before = global;
  refuseUpdatesOf(*db, "quobs_gastados");

  // Starts as true so that false afterwards can only come from the refused setter.
  bool laterWrite = true;
  const bool committed = db->transaction([&] {
    // This assignment bypasses the setters, so the comparison with before also requires direct
    // changes to the cached row to be undone.
    global.total_quobs = 0;
    EXPECT_TRUE(db->setAtomize(50));
    EXPECT_TRUE(db->setBlock(4));
    EXPECT_FALSE(db->setQuobsGastados(10));
    // Nothing after the failure may land, even on its own.
    laterWrite = db->setClone(50);
  });
  EXPECT_FALSE(committed);
  EXPECT_FALSE(laterWrite);
  EXPECT_EQ(global, before);
  EXPECT_EQ(logros[3].block, 0);
  EXPECT_EQ(stored("atomize"), std::to_string(before.atomize.value()));
  EXPECT_EQ(stored("clone"), std::to_string(before.clone.value()));

  // The connection is usable again afterwards.
  EXPECT_TRUE(db->setAtomize(6));
  EXPECT_EQ(stored("atomize"), "6");
}

TEST_F(DatabaseTest, AnExceptionInsideATransactionRollsItBackAndPropagates) {
  auto db = open();
  GlobalRow& global = db->getGlobal();
  const GlobalRow before = global;
  // The exception crosses the inner and the outer transaction. Both writes of 42 must be undone,
  // including the one made before the inner call.
  EXPECT_THROW(db->transaction([&] {
    db->setMixed(42);
    db->transaction([&] {
      db->setClone(42);
      throw std::runtime_error("boom");
    });
  }),
               std::runtime_error);
  EXPECT_EQ(global, before);
  EXPECT_EQ(stored("mixed"), std::to_string(before.mixed.value()));
  EXPECT_EQ(stored("clone"), std::to_string(before.clone.value()));
}

TEST_F(DatabaseTest, ANestedTransactionJoinsTheOuterOne) {
  auto db = open();
  GlobalRow& global = db->getGlobal();
  const GlobalRow before = global;
  refuseUpdatesOf(*db, "clone");
  // The outer work ignores this result and returns normally. The inner failure must still fail the
  // outer transaction and undo setMixed, which had succeeded.
  bool inner = true;
  const bool outer = db->transaction([&] {
    db->setMixed(42);
    inner = db->transaction([&] { db->setClone(42); });
  });
  EXPECT_FALSE(inner);
  EXPECT_FALSE(outer);
  EXPECT_EQ(global, before);
  EXPECT_EQ(stored("mixed"), std::to_string(before.mixed.value()));
}

TEST_F(DatabaseTest, AMissingSeedIsBuiltFromTheProgramsOwnSql) {
  TempDir emptyResources;
  Database db(emptyResources.path(), docs.path(), log.sink());
  // The result is the same as for a shipped seed; only the log tells the two apart.
  EXPECT_EQ(db.copyResult(), CopyResult::Copied);
  EXPECT_TRUE(log.contains("File does not exist: " + (emptyResources.path() / "database.db").string()));
  EXPECT_TRUE(log.contains("using the seed built from the program's own SQL"));
  EXPECT_EQ(db.getGlobal().nick, "PLAYER");
  EXPECT_EQ(db.getLenguaje(), 0);
  EXPECT_EQ(db.getLogros().size(), 45u);
  EXPECT_TRUE(db.setTotalQuobs(1));
}

TEST_F(DatabaseTest, AMissingDocumentsDirectoryIsMade) {
  // Two levels are missing, so creating just the last directory would not be enough.
  Database db(test::resourceDir(), docs.path() / "new" / "dir", log.sink());
  EXPECT_EQ(db.copyResult(), CopyResult::Copied);
  EXPECT_TRUE(db.setTotalQuobs(1));
}

TEST_F(DatabaseTest, AnUnwritableDocumentsDirectoryIsReportedAsAFailedCopy) {
  // A plain file where the directory should be: nothing can be made under it.
  test::runSql(docs.path() / "file", "");
  Database db(test::resourceDir(), docs.path() / "file" / "dir", log.sink());
  // The constructor does not throw on this failure. The object remains callable, and its setters
  // return false.
  EXPECT_EQ(db.copyResult(), CopyResult::Failed);
  EXPECT_TRUE(log.contains("writeFileName open error!"));
  EXPECT_FALSE(db.setTotalQuobs(1));
}

}  // namespace
}  // namespace quobs
