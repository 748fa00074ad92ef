/*
 * Holds the piece sheet's frame table as constants, hands out a fresh copy with the content size,
 * and finds a frame's number by its name.
 */
#include "game/scripts/dotSheet.h"

#include <array>

namespace quobs {
namespace {

// Alphabetical by name: a frame's number is its position here plus one.
constexpr std::array<SheetFrame, 13> kFrames{{
    {"bg_hat_blue", 70, 70, 35, 35},
    {"bg_hat_bomba", 30, 105, 32, 20},
    {"bg_hat_green", 95, 35, 35, 35},
    {"bg_hat_orange", 35, 70, 35, 35},
    {"bg_hat_red", 60, 35, 35, 35},
    {"dot", 0, 105, 30, 30},
    {"dot_bg", 97, 0, 35, 35},
    {"hat_blue", 62, 0, 35, 35},
    {"hat_bomba", 35, 25, 25, 15},
    {"hat_green", 0, 70, 35, 35},
    {"hat_orange", 0, 35, 35, 35},
    {"hat_red", 0, 0, 35, 35},
    {"mecha", 35, 0, 25, 25},
}};

// The lowest frame, `dot`, ends exactly here: 105 + 30 = 135.
constexpr int kContentSize = 135;

}  // namespace

SheetOptions getSheet() {
  return SheetOptions{{kFrames.begin(), kFrames.end()}, kContentSize, kContentSize};
}

// Matches the exact name. "dot" is at index 5, so its number is 6.
std::optional<int> getFrameIndex(std::string_view name) {
  for (size_t i = 0; i < kFrames.size(); ++i) {
    if (kFrames[i].name == name) {
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

}  // namespace quobs
