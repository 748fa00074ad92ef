#pragma once
// Colours that several screens share, so that a pill or a panel looks the same wherever it is.

#include "engine/display/color.h"

namespace quobs {

/// The pale panels and pills: light blue, so that they stand out from the white background.
inline constexpr engine::Color kPanelBlue{0.85f, 0.91f, 0.97f, 1};
/// The settings' info tab and the feedback answers.
inline constexpr engine::Color kTeal{0.16f, 0.66f, 0.66f, 1};
/// The yellow pills of the menu screens and the share screen.
inline constexpr engine::Color kMenuPill{1.0f, 0.84f, 0.25f, 1};
/// The hub's exit and play pills, a deeper yellow, drawn at half alpha.
inline constexpr engine::Color kHubPill{1.0f, 0.847f, 0, 1};
/// Every text on the light screens, and the labels of their pills.
inline constexpr engine::Color kInk{0, 0, 0, 1};

}  // namespace quobs
