#pragma once
// The scene context: the one object through which scenes hand data to one another, alive for
// the whole run. Its fields start absent. The run-wide modules are not here: every screen is
// handed them as ScreenServices (game/screen.h), and reads and writes the stored state through
// its database() alone.
//
// Who writes and who reads each hand-off, in the order a game's end passes them on
// (game -> record check -> evaluation -> unlocked screens -> hub):
//
// | field               | written by                                  | read by                               |
// |---------------------|---------------------------------------------|---------------------------------------|
// | modo                | mainmenu, tutomodo (the mode chosen);       | game, record check, hub, ranking,     |
// |                     | evaluation (the mode of the game evaluated) | tutomodo, premio_caja, record screen  |
// | TablaPartida        | game, at its end                            | record check (takes it)               |
// | nuevoRecord         | record check                                | pasarela_intermedia_record (takes it);|
// |                     |                                             | evaluation clears it                  |
// | record              | record check                                | record_conseguido                     |
// | logrosConseguidos   | evaluation                                  | logro_conseguido                      |
// | id_logro_conseguido | evaluation (the first), logro_conseguido    | logro_conseguido                      |
// |                     | (the next)                                  |                                       |
// | contador_logros     | evaluation (1), logro_conseguido (the next) | logro_conseguido                      |
// | id_logro            | logros (the card opened)                    | logro_individual                      |
// | positionLista       | logros (its page)                           | logros                                |
// | previa_story        | logros (where it was entered from)          | logros (where back leads)             |
// | id_idioma           | start-up, settings                          | no screen: the language is switched   |
// |                     |                                             | through the services                  |
// | color               | feedback (the mood chosen)                  | votar                                 |
//
// Every field is also set by the automation's `set` (setContextField) for tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quobs {

struct TablaPartida;

/// One entry of the achievements a finished game unlocked.
struct LogroConseguido {
  int id = 0;
};

/// The achievements unlocked by the last game, still to be shown.
struct LogrosConseguidos {
  std::vector<LogroConseguido> entries;
  int total = 0;
};

/// Fields named as the screens name them; an unset field reads as absent.
struct SceneContext {
  /// Interface language 1 to 7.
  std::optional<int> id_idioma;
  /// 0 = "VEZ-OZU" (time budget), 1 = "VUD-OVIR" (moves budget).
  std::optional<int> modo;
  /// The tally of a game that ended and whose record check has not stored it yet; null while
  /// none (the check takes it).
  std::shared_ptr<quobs::TablaPartida> TablaPartida;
  /// Whether the game the record check just stored set a new record; taken by
  /// `pasarela_intermedia_record`, which leads on by it.
  std::optional<bool> nuevoRecord;
  /// The new record just set.
  std::optional<int> record;
  std::optional<LogrosConseguidos> logrosConseguidos;
  std::optional<int> id_logro_conseguido;
  std::optional<int> contador_logros;
  std::optional<int> id_logro;
  std::optional<int> positionLista;
  std::optional<std::string> previa_story;
  /// Feedback mood: 1 green, 2 orange, 3 red.
  std::optional<int> color;
};

/// Sets a whole-number field by name for the automation `set FIELD VALUE` command ("modo",
/// "id_idioma", "record", "id_logro_conseguido", "contador_logros", "id_logro", "positionLista",
/// "color") or `previa_story`, or a member of the tally `TablaPartida` ("puntosPartida", "numberBombs",
/// "bombsDesactive", and 0 or 1 for "used_atomize", "used_mixed", "used_clone", "isTenCombos",
/// "isTenQuobs", "isFiftyQuobs", "isTreintaQuobs", "isTreintaiseisQuobs"), starting a fresh tally when
/// there is none. Returns "" when set, otherwise the error to answer.
std::string setContextField(SceneContext& context, const std::string& field, const std::string& value);

}  // namespace quobs
