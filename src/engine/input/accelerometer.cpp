/*
 * Keeps one gravity reading, which setTilt changes at any time and update stamps and hands to the
 * listeners by reference. A listener that calls setTilt therefore changes what those after it see.
 */
#include "engine/input/accelerometer.h"

#include <algorithm>
#include <cmath>

namespace engine {

ListenerId Accelerometer::add(const Owner& owner, std::function<void(const AccelerometerEvent&)> fn) {
  return listeners_.add(owner, std::move(fn));
}

void Accelerometer::remove(ListenerId id) { listeners_.remove(id); }

bool Accelerometer::setTilt(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const double pull = std::hypot(x, y);
  if (pull > 1) {
    x /= pull;
    y /= pull;
  }
  reading_.xGravity = x;
  reading_.yGravity = y;
  // A pull of (0.6, 0) gives z = -0.8. Rounding can take the difference just below zero, where the
  // root would be NaN, hence the max.
  reading_.zGravity = -std::sqrt(std::max(0.0, 1 - x * x - y * y));
  return true;
}

void Accelerometer::update(double nowMs) {
  reading_.timeMs = nowMs;
  listeners_.run(reading_);
}

bool Accelerometer::listening() const { return listeners_.anyActive(); }

}  // namespace engine
