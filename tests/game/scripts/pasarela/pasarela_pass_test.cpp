// What a finished game stores against a real game database: the record check with the pending
// tally, then the post-game pass with the clearing of that tally; a failed write or a kill
// anywhere inside either leaves all of that step or none of it.
#include "game/scripts/pasarela_pass.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "game/scripts/data/forked_database.h"
#include "game/scripts/data/temp_dir.h"

namespace quobs {
namespace {

// Every id needs its record; 1, 6 and 7 get thresholds a first game of 100 meets.
LogroTable fixtureTerms() {
  LogroTable terms;
  for (int id = 1; id <= kLogroCount; ++id) terms[id - 1] = LogroTerms{999999, 100 * id};
  terms[1 - 1]->necesario = 1;
  terms[6 - 1]->necesario = 50;
  terms[7 - 1]->necesario = 100;
  return terms;
}

// A first game of 100 with a removal of ten: unlocks 1, 6, 7 and 31.
TablaPartida fixtureGame() {
  TablaPartida t;
  t.puntosPartida = 100;
  t.isTenQuobs = true;
  return t;
}

// What the player's state looks like after the fixture game, or before it.
struct Stored {
  std::int64_t total_quobs, puntuacion_quobs, partidas_jugadas, partidas_jugadas_cajas, caja_activa;
  std::vector<int> unlocked;
  std::int64_t pending;
  bool operator==(const Stored&) const = default;
};

void PrintTo(const Stored& s, std::ostream* os) {
  *os << "quobs " << s.total_quobs << ", score " << s.puntuacion_quobs << ", games " << s.partidas_jugadas
      << ", box counter " << s.partidas_jugadas_cajas << ", caja_activa " << s.caja_activa << ", pending games "
      << s.pending << ", unlocked";
  for (int id : s.unlocked) *os << ' ' << id;
}

std::int64_t storedNumber(Database& db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.getDB(), sql, -1, &stmt, nullptr);
  std::int64_t n = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return n;
}

// Evaluates the oldest pending game, as the evaluation scene does.
std::optional<PasarelaPass> evaluate(Database& db) {
  const auto pending = db.oldestPartidaPendiente();
  if (!pending) return std::nullopt;
  return storePasarelaPass(db, *pending, fixtureTerms());
}

class PasarelaPassTest : public testing::Test {
 protected:
  void SetUp() override {
    Database db(test::resourceDir(), docs.path(), quiet());
    db.getGlobal();
    // A box already active, so that the pass has a `caja_activa` to set back.
    ASSERT_TRUE(db.setCajaActiva(1));
    ASSERT_TRUE(storeFinishedGame(db, 1, fixtureGame()).stored);
    before = read(db);
  }

  static LogSink quiet() {
    return [](std::string_view) {};
  }

  static Stored read(Database& db) {
    const GlobalRow& g = db.getGlobal();
    Stored s{g.total_quobs.value(), storedNumber(db, "SELECT puntuacion_quobs FROM global"),
             g.partidas_jugadas.value(), g.partidas_jugadas_cajas.value(), g.caja_activa.value(), {},
             storedNumber(db, "SELECT count(*) FROM partida_pendiente")};
    const auto& logros = db.getLogros();
    for (int id = 1; id <= static_cast<int>(logros.size()); ++id)
      if (logros[id - 1].block.value_or(0) == 1) s.unlocked.push_back(id);
    return s;
  }

  Stored reopen() {
    Database db(test::resourceDir(), docs.path(), quiet());
    return read(db);
  }

  Stored afterFixtureGame() const {
    return Stored{before.total_quobs + 100 + 100 + 600 + 700 + 3100,
                  100,
                  before.partidas_jugadas + 1,
                  before.partidas_jugadas_cajas + 1,
                  0,
                  {1, 6, 7, 31},
                  0};
  }

  test::TempDir docs;
  Stored before{};
};

TEST_F(PasarelaPassTest, TheFinishedGameIsKeptWithItsRecordCheckUntilItsPassClearsIt) {
  Database db(test::resourceDir(), docs.path(), quiet());
  EXPECT_EQ(db.getGlobal().record_move, 100);
  EXPECT_EQ(db.getGlobal().ultima_move, 100);
  EXPECT_EQ(db.getGlobal().validar_record, 0);
  const auto pending = db.oldestPartidaPendiente();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(tablaPartidaFrom(*pending).puntosPartida, 100);
  EXPECT_TRUE(tablaPartidaFrom(*pending).isTenQuobs);
  EXPECT_EQ(pending->modo, 1);
  ASSERT_TRUE(evaluate(db).has_value());
  EXPECT_FALSE(db.oldestPartidaPendiente().has_value());
  EXPECT_FALSE(evaluate(db).has_value()) << "a game is evaluated once";
}

TEST_F(PasarelaPassTest, EveryMemberOfTheTallyIsKept) {
  TablaPartida t;
  t.puntosPartida = 7;
  t.numberBombs = 11;
  t.bombsDesactive = 16;
  for (bool TablaPartida::*flag :
       {&TablaPartida::isTenCombos, &TablaPartida::isTenQuobs, &TablaPartida::isFiftyQuobs,
        &TablaPartida::isTreintaQuobs, &TablaPartida::isTreintaiseisQuobs, &TablaPartida::used_atomize,
        &TablaPartida::used_mixed, &TablaPartida::used_clone}) {
    TablaPartida one = t;
    one.*flag = true;
    Database db(test::resourceDir(), docs.path(), quiet());
    db.getGlobal();
    ASSERT_TRUE(db.removePartidaPendiente(db.oldestPartidaPendiente()->id));
    ASSERT_TRUE(storeFinishedGame(db, 0, one).stored);
    const TablaPartida back = tablaPartidaFrom(*db.oldestPartidaPendiente());
    EXPECT_EQ(partidaPendienteFrom(0, back), partidaPendienteFrom(0, one));
    EXPECT_TRUE(back.*flag);
  }
}

TEST_F(PasarelaPassTest, StoresTheWholePassAndTheCacheMatches) {
  Database db(test::resourceDir(), docs.path(), quiet());
  db.getGlobal();
  const auto pass = evaluate(db);
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(pass->unlocked, (std::vector<int>{1, 6, 7, 31}));

  const GlobalRow& cached = db.getGlobal();
  EXPECT_EQ(cached.total_quobs, afterFixtureGame().total_quobs);
  EXPECT_EQ(cached.caja_activa, 0);
  EXPECT_EQ(db.getLogros()[31 - 1].block, 1);
  EXPECT_EQ(reopen(), afterFixtureGame());
}

TEST_F(PasarelaPassTest, AnUnlockedIdIsNotPaidOnTheNextGame) {
  Database db(test::resourceDir(), docs.path(), quiet());
  db.getGlobal();
  ASSERT_TRUE(evaluate(db));
  ASSERT_TRUE(storeFinishedGame(db, 1, fixtureGame()).stored);
  const auto second = evaluate(db);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->unlocked.empty());
  EXPECT_EQ(reopen().total_quobs, afterFixtureGame().total_quobs + 100);
}

// A write refused halfway (a full disk, say) undoes the unlocks already written, in the file
// and in the cache, so nothing is marked without being paid.
TEST_F(PasarelaPassTest, ARefusedWriteStoresNothingAndRestoresTheCache) {
  test::LogLines log;
  Database db(test::resourceDir(), docs.path(), log.sink());
  db.getGlobal();
  ASSERT_EQ(sqlite3_exec(db.getDB(),
                         "CREATE TEMP TRIGGER refuse BEFORE UPDATE OF partidas_jugadas ON global "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(evaluate(db).has_value());
  EXPECT_TRUE(log.contains("write error!"));
  EXPECT_EQ(read(db), before);
  EXPECT_EQ(db.getLogros()[6 - 1].block, 0);
  EXPECT_EQ(reopen(), before);
}

// The process dies inside the statement that writes `target`: earlier writes of the pass have
// run, later ones have not.
struct KillPoint {
  const char* name;
  const char* trigger;
};

void PrintTo(const KillPoint& k, std::ostream* os) { *os << k.name; }

class PasarelaKill : public PasarelaPassTest, public testing::WithParamInterface<KillPoint> {};

TEST_P(PasarelaKill, LeavesNoneOfThePass) {
  const int code = test::exitCodeInChild(docs.path(), [](Database& db) {
    if (!test::dieOn(db, GetParam().trigger)) return 2;
    evaluate(db);
    // Reaching here means the trigger never fired.
    return 3;
  });
  ASSERT_EQ(code, 0) << "the kill point was not reached";
  EXPECT_EQ(reopen(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PasarelaKill,
    testing::Values(KillPoint{"second_unlock", "AFTER UPDATE OF block ON logros WHEN NEW.id = 6"},
                    KillPoint{"last_unlock", "AFTER UPDATE OF block ON logros WHEN NEW.id = 31"},
                    KillPoint{"quobs", "AFTER UPDATE OF total_quobs ON global"},
                    KillPoint{"games", "AFTER UPDATE OF partidas_jugadas ON global"},
                    KillPoint{"box_counter", "AFTER UPDATE OF partidas_jugadas_cajas ON global"},
                    KillPoint{"caja_activa", "AFTER UPDATE OF caja_activa ON global"},
                    KillPoint{"pending_cleared", "AFTER DELETE ON partida_pendiente"}),
    [](const testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

TEST_F(PasarelaPassTest, KilledRightAfterTheCommitKeepsTheWholePass) {
  const int code = test::exitCodeInChild(docs.path(), [](Database& db) {
    evaluate(db);
    return 0;
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(reopen(), afterFixtureGame());
}

// The record check and the tally at the end of a game: a refusal or a kill in any of its writes
// leaves no last score, record or pending game; nothing then waits to be evaluated twice.
class FinishedGameKill : public PasarelaPassTest, public testing::WithParamInterface<KillPoint> {};

TEST_P(FinishedGameKill, LeavesNoneOfTheCheck) {
  // A second game of 150, a new record over the fixture's 100.
  const auto state = [this] {
    Database db(test::resourceDir(), docs.path(), quiet());
    db.getGlobal();
    return std::tuple(storedNumber(db, "SELECT ultima_move FROM global"),
                      storedNumber(db, "SELECT record_move FROM global"), read(db));
  };
  const auto beforeSecond = state();
  const int code = test::exitCodeInChild(docs.path(), [](Database& db) {
    if (!test::dieOn(db, GetParam().trigger)) return 2;
    TablaPartida t = fixtureGame();
    t.puntosPartida = 150;
    storeFinishedGame(db, 1, t);
    return 3;
  });
  ASSERT_EQ(code, 0) << "the kill point was not reached";
  EXPECT_EQ(state(), beforeSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Points, FinishedGameKill,
    testing::Values(KillPoint{"unconfirmed_mark", "AFTER UPDATE OF validar_record ON global"},
                    KillPoint{"last_score", "AFTER UPDATE OF ultima_move ON global"},
                    KillPoint{"record", "AFTER UPDATE OF record_move ON global"},
                    KillPoint{"pending_kept", "AFTER INSERT ON partida_pendiente"}),
    [](const testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quobs
