// What one post-game pass costs: the 45 rules as plain data, and the pass stored in the game
// database as one transaction beside the same writes committed one by one (one sync each).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/rules/logros.h"
#include "game/scripts/data/database.h"
#include "game/scripts/pasarela_pass.h"

namespace {

using namespace quobs;

LogroTable terms() {
  LogroTable t;
  for (int id = 1; id <= kLogroCount; ++id) t[id - 1] = LogroTerms{id <= 5 ? id : 50 * id, 100 * id};
  return t;
}

TablaPartida game() {
  TablaPartida t;
  t.puntosPartida = 420;
  t.isTenQuobs = true;
  t.numberBombs = 12;
  return t;
}

// A scratch documents directory holding a fresh copy of the seed.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quobs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~Scratch() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void BM_Rules(benchmark::State& state) {
  const LogroTable t = terms();
  const TablaPartida tabla = game();
  LogroState s;
  s.partidas_jugadas = 40;
  for (auto _ : state) benchmark::DoNotOptimize(planPasarela(tabla, s, t));
}
BENCHMARK(BM_Rules);

// Every pass after the first unlocks nothing new but still writes quobs, score, games and counter,
// and clears its pending game (here one never stored, so the same row serves every pass).
void BM_StoredPassOneTransaction(benchmark::State& state) {
  Scratch docs;
  Database db(QUOBS_RESOURCE_DIR, docs.path(), [](std::string_view) {});
  db.getGlobal();
  const LogroTable t = terms();
  const PartidaPendienteRow pending = partidaPendienteFrom(0, game());
  for (auto _ : state) benchmark::DoNotOptimize(storePasarelaPass(db, pending, t));
}
BENCHMARK(BM_StoredPassOneTransaction)->Unit(benchmark::kMillisecond);

// The same writes as separate commits, as the pass would store them without a transaction.
void BM_StoredPassWriteByWrite(benchmark::State& state) {
  Scratch docs;
  Database db(QUOBS_RESOURCE_DIR, docs.path(), [](std::string_view) {});
  db.getGlobal();
  const LogroTable t = terms();
  const TablaPartida tabla = game();
  for (auto _ : state) {
    const PasarelaPass pass = planPasarela(tabla, logroStateFrom(db.getGlobal(), db.getLogros()), t);
    for (int id : pass.unlocked) db.setBlock(id);
    db.setTotalQuobs(pass.totalQuobs);
    db.setPuntuacionQuobs(pass.puntuacionQuobs);
    db.setPartidasJugadas(pass.partidasJugadas);
    db.setPartidasJugadasCajas(pass.partidasJugadasCajas);
  }
}
BENCHMARK(BM_StoredPassWriteByWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
