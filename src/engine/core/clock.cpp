#include "engine/core/clock.h"

#include <cmath>

namespace engine {

std::int64_t GameClock::advance(double elapsedMs) {
  if (elapsedMs > 0) fedMs_ += elapsedMs;
  // Frames due are counted from the total fed, not accumulated per call, so rounding never drifts;
  // the small epsilon lets 1000 ms give exactly 30 frames despite 1000/30 not being exact.
  const auto dueTotal = static_cast<std::int64_t>(std::floor(fedMs_ / kFrameMs + 1e-9));
  const auto pending = dueTotal - frames_;
  return pending > 0 ? pending : 0;
}

}  // namespace engine
