#include "game/scene_context.h"

#include <charconv>

namespace quobs {

namespace {

std::optional<int> parseWhole(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string setContextField(SceneContext& context, const std::string& field, const std::string& value) {
  if (field == "previa_story") {
    context.previa_story = value;
    return "";
  }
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
  return "set: no scene-context field named " + field;
}

}  // namespace quobs
