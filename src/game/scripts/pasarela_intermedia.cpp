/*
 * Turns the finished game's tally into stored achievements and picks the next scene. The tally is
 * moved out of the shared context, planned and stored by storePasarelaPass, and the unlocked ids
 * go back into the context for the scene that follows. A missing tally, a failed store and an
 * empty unlock list lead to the store scene.
 */
#include "game/scripts/pasarela_intermedia.h"

#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/pasarela_pass.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

void PasarelaIntermedia::enter() {
  app().scenes().removeAll();
  // The tally is taken, so a second visit without a new game counts nothing twice.
  const std::shared_ptr<TablaPartida> tabla = std::move(context().TablaPartida);
  if (!tabla) {
    engine::logLine("pasarela_intermedia: no finished game to evaluate");
    app().scenes().gotoScene(scene::kStore);
    return;
  }
  const LogroTable terms = logroTableFrom(lenguage().archivements());
  const std::optional<PasarelaPass> pass = storePasarelaPass(database(), *tabla, terms);
  if (!pass) {
    engine::logLine("pasarela_intermedia: the game's evaluation was not stored; nothing unlocked or credited");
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
  // The front id and counter 1 both refer to the first entry: for unlocked ids 3 and 7 the id is 3
  // and the total 2.
  context().id_logro_conseguido = pass->unlocked.front();
  context().contador_logros = 1;
  app().scenes().gotoScene(scene::kLogroConseguido);
}

}  // namespace quobs
