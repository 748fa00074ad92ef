/*
 * Sets one context field from a name and a text value, giving back "" on success or the error
 * text. setContextField tries previa_story first, then the whole-number fields, and passes other
 * names to setTallyField, which looks through the members of the game tally and answers for an
 * unknown name. Both check numbers with parseWhole before they store anything, so a refused value
 * leaves the context as it was.
 */
#include "game/scene_context.h"

#include <charconv>

#include "game/rules/tabla_partida.h"

namespace quobs {

namespace {

// The text must be one number from end to end: "-5" gives -5, while "12a" stops short of the end,
// and "+5", " 5", "" and a value too big for int are refused by from_chars itself.
std::optional<int> parseWhole(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// A member of the tally as if a game had ended with it; the first one set starts a fresh tally.
std::string setTallyField(SceneContext& context, const std::string& field, const std::string& value) {
  struct Whole {
    const char* name;
    int TablaPartida::*member;
  };
  struct Flag {
    const char* name;
    bool TablaPartida::*member;
  };
  const Whole wholes[] = {{"puntosPartida", &TablaPartida::puntosPartida},
                          {"numberBombs", &TablaPartida::numberBombs},
                          {"bombsDesactive", &TablaPartida::bombsDesactive}};
  const Flag flags[] = {{"used_atomize", &TablaPartida::used_atomize},
                        {"used_mixed", &TablaPartida::used_mixed},
                        {"used_clone", &TablaPartida::used_clone},
                        {"isTenCombos", &TablaPartida::isTenCombos},
                        {"isTenQuobs", &TablaPartida::isTenQuobs},
                        {"isFiftyQuobs", &TablaPartida::isFiftyQuobs},
                        {"isTreintaQuobs", &TablaPartida::isTreintaQuobs},
                        {"isTreintaiseisQuobs", &TablaPartida::isTreintaiseisQuobs}};
  // Called only once the value has passed its check, so a bad value never creates an empty tally.
  const auto tally = [&context]() -> TablaPartida& {
    if (!context.TablaPartida) context.TablaPartida = std::make_shared<TablaPartida>();
    return *context.TablaPartida;
  };
  const auto number = parseWhole(value);
  for (const Whole& w : wholes) {
    if (field != w.name) continue;
    if (!number) return "set " + field + ": not a whole number: " + value;
    tally().*w.member = *number;
    return "";
  }
  for (const Flag& f : flags) {
    if (field != f.name) continue;
    if (!number || (*number != 0 && *number != 1)) return "set " + field + ": not 0 or 1: " + value;
    tally().*f.member = *number == 1;
    return "";
  }
  return "set: no scene-context field named " + field;
}

}  // namespace

std::string setContextField(SceneContext& context, const std::string& field, const std::string& value) {
  if (field == "previa_story") {
    context.previa_story = value;
    return "";
  }
  // Paired by position with names below: entry i here is the field that names[i] sets, so both
  // lists must grow together and in the same order.
  std::optional<int> SceneContext::*const wholeFields[] = {
      &SceneContext::modo,          &SceneContext::id_idioma,       &SceneContext::record,
      &SceneContext::id_logro_conseguido, &SceneContext::contador_logros, &SceneContext::id_logro,
      &SceneContext::positionLista, &SceneContext::color};
  const char* const names[] = {"modo",      "id_idioma", "record",        "id_logro_conseguido",
                               "contador_logros", "id_logro",  "positionLista", "color"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (field != names[i]) continue;
    auto number = parseWhole(value);
    if (!number) return "set " + field + ": not a whole number: " + value;
    context.*wholeFields[i] = *number;
    return "";
  }
  return setTallyField(context, field, value);
}

}  // namespace quobs
