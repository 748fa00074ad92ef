#include "game/scripts/pasarela_intermedia_record.h"

#include <memory>
#include <utility>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/net/ranking_client.h"
#include "game/rules/partida.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/pasarela_pass.h"

namespace quobs {

void checkFinishedGame(SceneContext& context, Database& db, RankingClient& ranking) {
  const std::shared_ptr<TablaPartida> tabla = std::move(context.TablaPartida);
  if (!tabla) return;
  const int modo = context.modo.value_or(kModoVudOvir);
  const RecordCheck check = storeFinishedGame(db, modo, *tabla);
  if (!check.stored) engine::logLine("pasarela_intermedia_record: the game's score and tally were not stored");
  if (check.newRecord && check.stored) ranking.submitRecord(check.score, modo);
  if (check.newRecord) context.record = static_cast<int>(check.score);
  context.nuevoRecord = check.newRecord;
}

void PasarelaIntermediaRecord::enter() {
  app().scenes().removeAll();
  // A game played here was checked as it ended; a tally handed over without one is checked now.
  checkFinishedGame(context(), database(), ranking());
  const std::optional<bool> nuevoRecord = std::exchange(context().nuevoRecord, std::nullopt);
  if (!nuevoRecord) engine::logLine("pasarela_intermedia_record: no finished game to check");
  leaveTo(nuevoRecord.value_or(false) ? scene::kRecordConseguido : scene::kPasarelaIntermedia);
}

}  // namespace quobs
