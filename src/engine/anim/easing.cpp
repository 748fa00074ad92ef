#include "engine/anim/easing.h"

#include <cmath>
#include <numbers>

namespace engine::easing {

double linear(double t) { return t; }

double outCubic(double t) {
  const double u = 1 - t;
  return 1 - u * u * u;
}

double outBounce(double t) {
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

double outElastic(double t) {
  // The damped sine is -1 at t = 0, so adding it starts the curve at 0; at t = 1 it is 2^-10 * sin(...),
  // not quite 0, so the end is pinned for the tween to land exactly on its target.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return 1 + std::pow(2.0, -10 * t) * std::sin((t - 0.075) * 2 * std::numbers::pi / 0.3);
}

}  // namespace engine::easing
