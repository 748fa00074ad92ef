#include "engine/input/window_events.h"

namespace engine {

std::optional<WindowChange> windowChangeNamed(std::string_view name) {
  if (name == "focus-lost") return WindowChange::focusLost;
  if (name == "focus-gained") return WindowChange::focusGained;
  if (name == "minimised") return WindowChange::minimised;
  if (name == "restored") return WindowChange::restored;
  return std::nullopt;
}

void WindowListeners::add(const Owner& owner, std::function<void(WindowChange)> fn) {
  // The window may never change while scenes come and go: ended owners' listeners go here too.
  std::erase_if(entries_, [](const Entry& e) { return !ownerAlive(e.owner); });
  entries_.push_back({owner.lifetime(), std::move(fn)});
}

void WindowListeners::dispatch(WindowChange change) {
  std::erase_if(entries_, [](const Entry& e) { return !ownerAlive(e.owner); });
  // A copy: a listener may add another, or end its owner (a scene change), during the pass.
  const auto now = entries_;
  for (const auto& e : now)
    if (ownerAlive(e.owner) && !ownerPaused(e.owner)) e.fn(change);
}

}  // namespace engine
