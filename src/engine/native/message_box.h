#pragma once

#include "engine/native/native_ui.h"

namespace engine {

/// Shows alert in SDL's message box over window (an SDL_Window*, may be null) and waits for the
/// player: the button pressed, counted from 1; 0 when none was (closed, or no box could show).
int showMessageBox(void* window, const Alert& alert);

}  // namespace engine
