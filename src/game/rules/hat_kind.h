#pragma once
// The five piece kinds and the die that picks them.

#include <optional>
#include <string_view>

namespace quobs {

/// A piece kind; the value is the die roll that yields it.
enum class HatKind { green = 1, orange = 2, blue = 3, red = 4, bomba = 5 };

/// A colour with red, green and blue from 0 to 1.
struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

/// One row of the kinds table.
struct HatKindInfo {
  HatKind kind;
  std::string_view hatType;
  std::string_view name;
  Rgb color;
};

/// The kinds-table row of kind.
const HatKindInfo& hatKindInfo(HatKind kind);

/// The kind's `hatType` ("green", "orange", "blue", "red", "bomba").
std::string_view hatType(HatKind kind);

/// The kind whose `hatType` is text; none for any other text.
std::optional<HatKind> hatKindFromType(std::string_view text);

/// The kind of a roll from 1 to 5; none outside that range.
std::optional<HatKind> hatKindForRoll(int roll);

/// The die size of a mode: 5 in "VEZ-OZU" (`modo` 0), 4 in "VUD-OVIR" (`modo` 1).
constexpr int dieSize(int modo) { return 5 - modo; }

}  // namespace quobs
