#pragma once

#include "engine/input/owned_listeners.h"

namespace engine {

/// Per-frame (enterFrame) listeners, run once per logical frame with the game time (nowMs), under
/// the rules of OwnedListeners. A class rather than an alias, so that it can be declared ahead.
class FrameListeners : public OwnedListeners<double> {};

}  // namespace engine
