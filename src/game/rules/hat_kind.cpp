/*
 * Translates piece kinds to their table rows, and text or die rolls back to kinds.
 */
#include "game/rules/hat_kind.h"

#include <array>

namespace quobs {
namespace {

// Rows must follow the enum values 1 to 5, since hatKindInfo indexes by value minus 1: blue, 3,
// reads index 2.
constexpr std::array<HatKindInfo, 5> kKinds = {{
    {HatKind::green, "green", "hat_green", {0.313, 0.87, 0.447}},
    {HatKind::orange, "orange", "hat_orange", {1, 0.584, 0}},
    {HatKind::blue, "blue", "hat_blue", {0, 0.478, 1}},
    {HatKind::red, "red", "hat_red", {1, 0.231, 0.188}},
    {HatKind::bomba, "bomba", "hat_bomba", {0, 0, 0}},
}};

}  // namespace

const HatKindInfo& hatKindInfo(HatKind kind) { return kKinds[static_cast<int>(kind) - 1]; }

std::string_view hatType(HatKind kind) { return hatKindInfo(kind).hatType; }

std::optional<HatKind> hatKindFromType(std::string_view text) {
  for (const auto& info : kKinds) {
    if (info.hatType == text) return info.kind;
  }
  return std::nullopt;
}

std::optional<HatKind> hatKindForRoll(int roll) {
  // The check comes before the cast so that no kind without a row in kKinds can result.
  if (roll < 1 || roll > 5) return std::nullopt;
  return static_cast<HatKind>(roll);
}

}  // namespace quobs
