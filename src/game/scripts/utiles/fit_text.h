#pragma once
// Fitting a line of text to the room a screen gives it by stepping down through sizes.

#include <initializer_list>

#include "engine/display/text.h"

namespace quobs {

/// Sets text to the first of sizes at which it is narrower than limit, else to the last size.
void fitText(engine::Text& text, std::initializer_list<double> sizes, double limit);

}  // namespace quobs
