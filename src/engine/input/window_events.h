#pragma once
// What happens to the program's window: it loses or regains the keyboard focus, it is minimised
// or restored. Headless, the `window EVENT` command sends the same events.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/lifetime.h"

namespace engine {

/// A change of the window's state.
enum class WindowChange { focusLost, focusGained, minimised, restored };

/// The change named "focus-lost", "focus-gained", "minimised" or "restored"; nullopt otherwise.
std::optional<WindowChange> windowChangeNamed(std::string_view name);

/// Listeners of window changes: every live listener whose owner's work is not held hears each one,
/// oldest first. Each dies with its owner; listeners added during a pass hear the next change.
class WindowListeners {
 public:
  /// Adds fn for owner.
  void add(const Owner& owner, std::function<void(WindowChange)> fn);
  /// Tells every listener.
  void dispatch(WindowChange change);

 private:
  struct Entry {
    std::weak_ptr<Lifetime> owner;
    std::function<void(WindowChange)> fn;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
