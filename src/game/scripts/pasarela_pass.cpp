#include "game/scripts/pasarela_pass.h"

#include "game/rules/partida.h"
#include "game/scripts/stored_totals.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

LogroState logroStateFrom(const GlobalRow& g, const std::vector<LogroRow>& logros) {
  LogroState s{storedTotalsFrom(g), {}};
  for (int id = 1; id <= kLogroCount; ++id) {
    const bool hasRow = id <= static_cast<int>(logros.size());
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

PartidaPendienteRow partidaPendienteFrom(int modo, const TablaPartida& t) {
  PartidaPendienteRow row;
  row.modo = modo;
  row.puntos_partida = t.puntosPartida;
  row.number_bombs = t.numberBombs;
  row.bombs_desactive = t.bombsDesactive;
  row.is_ten_combos = t.isTenCombos;
  row.is_ten_quobs = t.isTenQuobs;
  row.is_fifty_quobs = t.isFiftyQuobs;
  row.is_treinta_quobs = t.isTreintaQuobs;
  row.is_treintaiseis_quobs = t.isTreintaiseisQuobs;
  row.used_atomize = t.used_atomize;
  row.used_mixed = t.used_mixed;
  row.used_clone = t.used_clone;
  return row;
}

TablaPartida tablaPartidaFrom(const PartidaPendienteRow& row) {
  TablaPartida t;
  t.puntosPartida = static_cast<int>(row.puntos_partida);
  t.numberBombs = static_cast<int>(row.number_bombs);
  t.bombsDesactive = static_cast<int>(row.bombs_desactive);
  t.isTenCombos = row.is_ten_combos != 0;
  t.isTenQuobs = row.is_ten_quobs != 0;
  t.isFiftyQuobs = row.is_fifty_quobs != 0;
  t.isTreintaQuobs = row.is_treinta_quobs != 0;
  t.isTreintaiseisQuobs = row.is_treintaiseis_quobs != 0;
  t.used_atomize = row.used_atomize != 0;
  t.used_mixed = row.used_mixed != 0;
  t.used_clone = row.used_clone != 0;
  return t;
}

RecordCheck storeFinishedGame(Database& db, int modo, const TablaPartida& tabla) {
  const GlobalRow& global = db.getGlobal();
  const bool timeMode = modo == kModoVezOzu;
  RecordCheck check;
  check.score = tabla.puntosPartida;
  check.newRecord = isNewRecord(check.score, (timeMode ? global.record_time : global.record_move).value_or(0));
  // A record is never kept without its "not yet confirmed" mark, so it is submitted again later.
  check.stored = db.transaction([&] {
    if (check.newRecord) db.setValidarRecord(0);
    if (timeMode) {
      db.setUltimaTime(check.score);
      if (check.newRecord) db.setRecordTime(check.score);
    } else {
      db.setUltimaMove(check.score);
      if (check.newRecord) db.setRecordMove(check.score);
    }
    db.addPartidaPendiente(partidaPendienteFrom(modo, tabla));
  });
  return check;
}

std::optional<PasarelaPass> storePasarelaPass(Database& db, const PartidaPendienteRow& pending,
                                              const LogroTable& terms) {
  const LogroState state = logroStateFrom(db.getGlobal(), db.getLogros());
  PasarelaPass pass = planPasarela(tablaPartidaFrom(pending), state, terms);
  const bool committed = db.transaction([&] {
    for (int id : pass.unlocked) db.setBlock(id);
    db.setTotalQuobs(pass.totalQuobs);
    db.setPuntuacionQuobs(pass.puntuacionQuobs);
    db.setPartidasJugadas(pass.partidasJugadas);
    if (pass.partidasJugadasCajas != state.partidas_jugadas_cajas) db.setPartidasJugadasCajas(pass.partidasJugadasCajas);
    if (pass.resetCajaActiva) db.setCajaActiva(0);
    db.removePartidaPendiente(pending.id);
  });
  if (!committed) return std::nullopt;
  return pass;
}

}  // namespace quobs
