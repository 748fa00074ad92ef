#pragma once
// Fitting a line of text to the room a screen gives it, by one of three policies.

#include <variant>
#include <vector>

#include "engine/display/text.h"

namespace engine {

/// The first of sizes at which the text is narrower than the room, else the last one.
struct SizeSteps {
  std::vector<double> sizes;
};
/// One size smaller at a time from the text's own while it is wider than the room and larger
/// than smallest.
struct ShrinkByOne {
  double smallest;
};
/// A text wider than the room takes the size at which it is as wide as the room; never larger.
struct Proportional {};

using TextFit = std::variant<SizeSteps, ShrinkByOne, Proportional>;

/// Sets text's size so that it fits room, by policy.
void fitText(Text& text, double room, const TextFit& policy);

}  // namespace engine
