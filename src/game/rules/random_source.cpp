#include "game/rules/random_source.h"

#include <cstdint>

namespace quobs {

int SeededRandom::range(int lo, int hi) {
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  // Reject the top partial block of the 32-bit output so every value is equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
  std::uint64_t draw = engine_();
  while (draw >= limit) draw = engine_();
  return static_cast<int>(lo + static_cast<std::int64_t>(draw % span));
}

}  // namespace quobs
