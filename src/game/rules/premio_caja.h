#pragma once
// The gift box's rules as plain data: which prize a box tier draws, how the prize is named on the
// card and what paying it changes. The scene stores the outcome and plays it out.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/rules/random_source.h"

namespace quobs {

/// The number of prize records of `reward`, numbered from 1.
inline constexpr int kPrizeCount = 35;

/// The prize numbers one box tier draws from, both ends included.
struct PrizeRange {
  int first = 1;
  int last = 1;
  bool operator==(const PrizeRange&) const = default;
};

/// The range of tier 1 to 5: 1-8, 9-14, 15-21, 22-28, 29-35; a tier outside 1 to 5 is clamped.
PrizeRange prizeRange(int tier);

/// Draws a prize number for a player with `unlocked` achievements among 1 to 40: every number of
/// the box tier's range with equal chance, from random (the game's one seeded generator).
int drawPrize(int unlocked, RandomSource& random);

/// What a prize pays, by its `type`.
enum class PrizeKind { quobs, atomize, mixed, clone, modo, nothing };

/// The kind of a `type` word; any word but the five pays nothing.
PrizeKind prizeKind(std::string_view type);

/// The texts a prize name may be followed by, from the language table.
struct PrizeSuffixes {
  std::string desactive;  ///< `magias` `desactive`: a mixed prize in "VEZ-OZU"
  std::string mixed;      ///< `magias` `mixed`: a mixed prize in "VUD-OVIR"
  std::string premio;     ///< `premio_caja` `premio`: a next-game bonus
};

/// The card's text: name, then directly the power-up's name of modo for a mixed prize, or the
/// bonus word for a "modo" prize.
std::string prizeText(std::string_view name, PrizeKind kind, int modo, const PrizeSuffixes& suffixes);

/// The values a prize may change, as read from the global row.
struct PrizeStock {
  std::int64_t total_quobs = 0;
  std::int64_t atomize = 0;
  std::int64_t mixed = 0;  ///< the one stock of mixed and desactive
  std::int64_t clone = 0;
  std::int64_t premio_caja = 0;  ///< the next game's bonus
  bool operator==(const PrizeStock&) const = default;
};

/// The stock after paying `premio` of kind: added to its column, or for "modo" the bonus replaced.
PrizeStock payPrize(const PrizeStock& stock, PrizeKind kind, std::int64_t premio);

}  // namespace quobs
