#pragma once

namespace engine {

/// 2D affine transform: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  /// This transform applied after inner.
  Affine operator*(const Affine& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,
            a * inner.c + c * inner.d, b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  double mapX(double x, double y) const { return a * x + c * y + tx; }
  double mapY(double x, double y) const { return b * x + d * y + ty; }
  /// The inverse transform (identity when not invertible).
  Affine inverse() const;
  /// Translate, then rotate by degrees (clockwise on screen, y down), then scale.
  static Affine of(double x, double y, double rotationDeg, double xScale, double yScale);
};

}  // namespace engine
