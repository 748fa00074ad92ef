#pragma once

namespace engine {

/// An easing maps normalised time t in [0, 1] to progress (0 at t = 0, 1 at t = 1; may overshoot).
using Easing = double (*)(double t);

namespace easing {
/// f(t) = t.
double linear(double t);
/// Cubic ease-out: 1 - (1 - t)^3.
double outCubic(double t);
/// Bounce ease-out (Penner's four arcs).
double outBounce(double t);
/// Elastic ease-out: f(t) = 1 + 2^(-10t) * sin((t - 0.075) * 2 pi / 0.3), 0 at t = 0, overshooting
/// around 1 and exactly 1 at t = 1. (With a minus before the product it would start at 2, a jump.)
double outElastic(double t);
}  // namespace easing

}  // namespace engine
