#pragma once
// Where a key press moves the keyboard focus among controls, from their bounds alone.

#include <vector>

#include "engine/display/display_object.h"

namespace engine {

/// A move of the focus: Tab / Shift-Tab walk the reading order, the arrows go the nearest way.
enum class FocusMove { next, previous, up, down, left, right };

/// The candidates' indices in reading order: rows top to bottom (a control whose centre lies within
/// the vertical extent of a row's first control joins that row), each row left to right.
std::vector<int> readingOrder(const std::vector<Bounds>& candidates);

/// The index that `move` from `current` lands on (-1 = nothing focused yet: the first control in
/// reading order for next, down and right, the last for the others). Next and previous wrap
/// around; an arrow with no control that way keeps `current`. -1 when there are no candidates.
int chooseFocus(const std::vector<Bounds>& candidates, int current, FocusMove move);

}  // namespace engine
