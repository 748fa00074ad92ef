/*
 * Builds and inverts the matrices that Affine's operators compose and apply.
 */
#include "engine/core/affine.h"

#include <cmath>
#include <numbers>

namespace engine {

Affine Affine::inverse() const {
  const double det = a * d - b * c;
  if (std::abs(det) < 1e-12) return {};
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The translation is the old one sent through the inverted linear part and negated, so mapping
  // (tx, ty) gives (0, 0).
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::of(double x, double y, double rotationDeg, double xScale, double yScale) {
  double cs = 1, sn = 0;
  if (rotationDeg != 0) {
    const double r = rotationDeg * std::numbers::pi / 180.0;
    cs = std::cos(r);
    sn = std::sin(r);
  }
  // For example, of(10, 20, 90, 2, 1) maps (1, 0) to about (10, 22).
  return {cs * xScale, sn * xScale, -sn * yScale, cs * yScale, x, y};
}

}  // namespace engine
