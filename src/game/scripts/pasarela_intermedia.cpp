#include "game/scripts/pasarela_intermedia.h"

#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/pasarela_intermedia_record.h"
#include "game/scripts/pasarela_pass.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

void PasarelaIntermedia::enter() {
  app().scenes().removeAll();
  // A tally handed straight to the evaluation (the automation) is stored as a game's end stores
  // it; where the record check leads no longer matters here.
  checkFinishedGame(context(), database(), ranking());
  context().nuevoRecord.reset();
  // The oldest game waiting: the one just ended, or one closed before its evaluation.
  const std::optional<PartidaPendienteRow> pending = database().oldestPartidaPendiente();
  if (!pending) {
    engine::logLine("pasarela_intermedia: no finished game to evaluate");
    app().scenes().gotoScene(scene::kStore);
    return;
  }
  context().modo = static_cast<int>(pending->modo);
  const LogroTable terms = logroTableFrom(lenguage().archivements());
  const std::optional<PasarelaPass> pass = storePasarelaPass(database(), *pending, terms);
  if (!pass) {
    engine::logLine("pasarela_intermedia: the game's evaluation was not stored; it waits for the next start");
    app().scenes().gotoScene(scene::kStore);
    return;
  }
  if (pass->unlocked.empty()) {
    app().scenes().gotoScene(scene::kStore);
    return;
  }
  LogrosConseguidos list;
  for (int id : pass->unlocked) list.entries.push_back(LogroConseguido{id});
  list.total = static_cast<int>(list.entries.size());
  context().logrosConseguidos = std::move(list);
  context().id_logro_conseguido = pass->unlocked.front();
  context().contador_logros = 1;
  app().scenes().gotoScene(scene::kLogroConseguido);
}

}  // namespace quobs
