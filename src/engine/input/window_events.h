#pragma once
// What happens to the program's window: it loses or regains the keyboard focus, it is minimised
// or restored. Headless, the `window EVENT` command sends the same events.

#include <optional>
#include <string_view>

#include "engine/input/owned_listeners.h"

namespace engine {

/// A change of the window's state.
enum class WindowChange { focusLost, focusGained, minimised, restored };

/// The change named "focus-lost", "focus-gained", "minimised" or "restored"; nullopt otherwise.
std::optional<WindowChange> windowChangeNamed(std::string_view name);

/// Listeners of window changes, under the rules of OwnedListeners: every live listener whose
/// owner's work is not held hears each change, oldest first. A class rather than an alias, so that
/// it can be declared ahead.
class WindowListeners : public OwnedListeners<WindowChange> {};

}  // namespace engine
