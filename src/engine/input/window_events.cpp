/*
 * Translates a window event's name into its WindowChange by exact, case-sensitive comparison; an
 * unknown or empty name gives nullopt.
 */
#include "engine/input/window_events.h"

namespace engine {

std::optional<WindowChange> windowChangeNamed(std::string_view name) {
  if (name == "focus-lost") return WindowChange::focusLost;
  if (name == "focus-gained") return WindowChange::focusGained;
  if (name == "minimised") return WindowChange::minimised;
  if (name == "restored") return WindowChange::restored;
  return std::nullopt;
}

}  // namespace engine
