/*
 * Compares the finished game's score with the stored record of its mode and writes the outcome
 * before the next scene opens. The score comes from the tally in the context, which is read but
 * left there because PasarelaIntermedia takes it later.
 */
#include "game/scripts/pasarela_intermedia_record.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/net/ranking_client.h"
#include "game/rules/logros.h"
#include "game/rules/partida.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"

namespace quobs {

void PasarelaIntermediaRecord::enter() {
  app().scenes().removeAll();
  if (!context().TablaPartida) {
    engine::logLine("pasarela_intermedia_record: no finished game to check");
    app().scenes().gotoScene(scene::kPasarelaIntermedia);
    return;
  }
  Database& db = database();
  const GlobalRow& global = db.getGlobal();
  const int modo = context().modo.value_or(kModoVudOvir);
  const bool timeMode = modo == kModoVezOzu;
  const std::int64_t score = context().TablaPartida->puntosPartida;
  // Read before the transaction, so the score is compared with the old record; a mode without one
  // counts as 0.
  const std::int64_t stored = (timeMode ? global.record_time : global.record_move).value_or(0);
  const bool record = isNewRecord(score, stored);

  // The record and its "not yet confirmed" mark are stored together, so a record is never kept
  // without being submitted again later.
  const bool committed = db.transaction([&] {
    if (record) db.setValidarRecord(0);
    if (timeMode) {
      db.setUltimaTime(score);
      if (record) db.setRecordTime(score);
    } else {
      db.setUltimaMove(score);
      if (record) db.setRecordMove(score);
    }
  });
  if (!committed) engine::logLine("pasarela_intermedia_record: the game's score was not stored");
  // Submitted only after the commit, so this step sends no record that the database failed to
  // keep.
  if (record && committed) ranking().submitRecord(score, modo);

  if (record) {
    context().record = static_cast<int>(score);
    app().scenes().gotoScene(scene::kRecordConseguido);
  } else {
    app().scenes().gotoScene(scene::kPasarelaIntermedia);
  }
}

}  // namespace quobs
