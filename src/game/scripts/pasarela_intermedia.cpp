#include "game/scripts/pasarela_intermedia.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // Every game waiting, oldest first, each in its own transaction: the one just ended, and any
  // closed before its evaluation. One that cannot be stored waits for the next start.
  const LogroTable terms = logroTableFrom(lenguage().archivements());
  std::vector<int> unlocked;
  bool evaluated = false;
  std::int64_t last = 0;
  while (const std::optional<PartidaPendienteRow> pending = database().oldestPartidaPendiente()) {
    if (evaluated && pending->id == last) break;  // its clearing did not take: never twice
    last = pending->id;
    context().modo = static_cast<int>(pending->modo);
    const std::optional<PasarelaPass> pass = storePasarelaPass(database(), *pending, terms);
    if (!pass) {
      engine::logLine("pasarela_intermedia: the game's evaluation was not stored; it waits for the next start");
      break;
    }
    evaluated = true;
    unlocked.insert(unlocked.end(), pass->unlocked.begin(), pass->unlocked.end());
  }
  if (!evaluated && last == 0) engine::logLine("pasarela_intermedia: no finished game to evaluate");
  if (unlocked.empty()) {
    leaveTo(scene::kStore);
    return;
  }
  LogrosConseguidos list;
  for (int id : unlocked) list.entries.push_back(LogroConseguido{id});
  list.total = static_cast<int>(list.entries.size());
  context().logrosConseguidos = std::move(list);
  context().id_logro_conseguido = unlocked.front();
  context().contador_logros = 1;
  leaveTo(scene::kLogroConseguido);
}

}  // namespace quobs
