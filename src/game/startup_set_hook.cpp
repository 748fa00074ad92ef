#include "game/startup_set_hook.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "game/scene_context.h"
#include "game/scripts/data/database.h"

namespace quobs {

namespace {

// Ties a field name to the Database setter that takes its number, so a further plain column needs
// one row in kColumns and no branch of its own.
struct NumberColumn {
  const char* name;
  bool (Database::*setter)(std::int64_t);
};

constexpr NumberColumn kColumns[] = {
    {"nivel_tiempo", &Database::setNivelTiempo},
    {"nivel_movimiento", &Database::setNivelMovimiento},
    {"tiempo", &Database::setTiempo},
    {"movimiento", &Database::setMovimiento},
    {"total_quobs", &Database::setTotalQuobs},
    {"quobs_gastados", &Database::setQuobsGastados},
    {"atomize", &Database::setAtomize},
    {"mixed", &Database::setMixed},
    {"clone", &Database::setClone},
    {"atomize_gastados", &Database::setAtomizeGastados},
    {"mixed_gastados", &Database::setMixedGastados},
    {"desactive_gastados", &Database::setDesactiveGastados},
    {"clone_gastados", &Database::setCloneGastados},
    {"partidas_jugadas", &Database::setPartidasJugadas},
    {"partidas_jugadas_cajas", &Database::setPartidasJugadasCajas},
    {"record_time", &Database::setRecordTime},
    {"record_move", &Database::setRecordMove},
    {"ultima_time", &Database::setUltimaTime},
    {"ultima_move", &Database::setUltimaMove},
    {"validar_record", &Database::setValidarRecord},
    {"lenguaje", &Database::setLenguaje},
    {"compartir_logro", &Database::setCompartirLogro},
    {"compartir_record", &Database::setCompartirRecord},
    {"sound", &Database::setSound},
    {"fx", &Database::setFx},
    {"caja_activa", &Database::setCajaActiva},
};

// Accepts the text only when from_chars uses up all of it: "60" gives 60 and "-3" gives -3, while
// "60s", "+5", an empty string and a number too big for 64 bits give nullopt.
std::optional<std::int64_t> parseWhole(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The flags whose setters store 1 and nothing else; 0 goes straight into the cache so a test can
// replay a first visit.
bool setFlag(Database& db, const std::string& field, std::int64_t value) {
  GlobalRow& row = db.getGlobal();
  struct Flag {
    const char* name;
    bool (Database::*setter)();
    Number GlobalRow::*member;
  };
  const Flag flags[] = {{"tutorial", &Database::setTutorial, &GlobalRow::tutorial},
                        {"tuto_time", &Database::setTutoTime, &GlobalRow::tuto_time},
                        {"tuto_move", &Database::setTutoMove, &GlobalRow::tuto_move},
                        {"entra_info", &Database::setEntraInfo, &GlobalRow::entra_info},
                        {"entra_caja", &Database::setEntraCaja, &GlobalRow::entra_caja}};
  for (const Flag& f : flags) {
    if (field != f.name) continue;
    if (value == 1) return (db.*f.setter)();
    row.*f.member = value;
    return true;
  }
  return false;
}

}  // namespace

std::string setFieldForAutomation(SceneContext& context, Database* database, const std::string& field,
                                  const std::string& value) {
  std::string error = setContextField(context, field, value);
  if (error.empty() || !database) return error;
  if (error.rfind("set: no scene-context field", 0) != 0) return error;

  if (field == "nick") return database->setNick(value) ? "" : "set nick: write failed";
  auto number = parseWhole(value);
  if (field == "premio_caja") {
    if (!number) return "set premio_caja: not a whole number: " + value;
    // The game consumes the bonus from the cache, so both are set.
    if (!database->setPremioCaja(*number)) return "set premio_caja: write failed";
    database->setCachedPremioCaja(*number);
    return "";
  }
  if (field == "block") {
    // Unlocks the achievement with this id (tests and development set up the box tier this way).
    if (!number) return "set block: not a whole number: " + value;
    return database->setBlock(*number) ? "" : "set block: write failed";
  }
  for (const NumberColumn& c : kColumns) {
    if (field != c.name) continue;
    if (!number) return "set " + field + ": not a whole number: " + value;
    return (database->*c.setter)(*number) ? "" : "set " + field + ": write failed";
  }
  if (number && setFlag(*database, field, *number)) return "";
  return "set: no scene-context field or stored value named " + field;
}

}  // namespace quobs
