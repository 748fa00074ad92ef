/*
 * Connects the achievement rules to the database in three steps: cached rows become a LogroState,
 * language records become a LogroTable, and planPasarela's result is written in one transaction.
 * The rules get plain values with absent columns already replaced, so they need no knowledge of
 * the rows.
 */
#include "game/scripts/pasarela_pass.h"

#include "game/scripts/utiles/lenguage.h"

namespace quobs {

LogroState logroStateFrom(const GlobalRow& g, const std::vector<LogroRow>& logros) {
  LogroState s;
  s.partidas_jugadas = g.partidas_jugadas.value_or(0);
  s.partidas_jugadas_cajas = g.partidas_jugadas_cajas.value_or(0);
  s.quobs_gastados = g.quobs_gastados.value_or(0);
  // Levels start at 1, unlike the counters, so an absent level does not read as 0.
  s.nivel_movimiento = g.nivel_movimiento.value_or(1);
  s.nivel_tiempo = g.nivel_tiempo.value_or(1);
  s.atomize_gastados = g.atomize_gastados.value_or(0);
  s.mixed_gastados = g.mixed_gastados.value_or(0);
  s.desactive_gastados = g.desactive_gastados.value_or(0);
  s.clone_gastados = g.clone_gastados.value_or(0);
  s.compartir_record = g.compartir_record.value_or(0) == 1;
  s.compartir_logro = g.compartir_logro.value_or(0) == 1;
  s.entra_info = g.entra_info.value_or(0) == 1;
  s.entra_caja = g.entra_caja.value_or(0) == 1;
  s.caja_activa = g.caja_activa.value_or(0);
  s.total_quobs = g.total_quobs.value_or(0);
  for (int id = 1; id <= kLogroCount; ++id) {
    const bool hasRow = id <= static_cast<int>(logros.size());
    // The row index is the id minus 1, so the rows must be in id order. With 40 rows, id 41 reads
    // as unlocked, while an absent block in an existing row reads as locked.
    s.unlocked[id - 1] = !hasRow || logros[id - 1].block.value_or(0) != 0;
  }
  return s;
}

LogroTable logroTableFrom(const std::vector<Archivement>& archivements) {
  LogroTable terms;
  for (const Archivement& a : archivements) {
    // Ids outside 1 to kLogroCount are dropped because a.id - 1 indexes the table; a repeated id
    // keeps its last record.
    if (a.id >= 1 && a.id <= kLogroCount) terms[a.id - 1] = LogroTerms{a.necesario, a.premio};
  }
  return terms;
}

std::optional<PasarelaPass> storePasarelaPass(Database& db, const TablaPartida& tabla, const LogroTable& terms) {
  const LogroState state = logroStateFrom(db.getGlobal(), db.getLogros());
  PasarelaPass pass = planPasarela(tabla, state, terms);
  const bool committed = db.transaction([&] {
    for (int id : pass.unlocked) db.setBlock(id);
    db.setTotalQuobs(pass.totalQuobs);
    db.setPuntuacionQuobs(pass.puntuacionQuobs);
    db.setPartidasJugadas(pass.partidasJugadas);
    if (pass.partidasJugadasCajas != state.partidas_jugadas_cajas) db.setPartidasJugadasCajas(pass.partidasJugadasCajas);
    if (pass.resetCajaActiva) db.setCajaActiva(0);
  });
  if (!committed) return std::nullopt;
  return pass;
}

}  // namespace quobs
