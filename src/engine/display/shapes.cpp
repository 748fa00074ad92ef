/*
 * Gives each shape its centre and size and passes drawing on to the renderer, where the static
 * type of *this picks the overload.
 */
#include "engine/display/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/display/renderer.h"

namespace engine {

Rect::Rect(double x0, double y0, double w, double h) : w_(w), h_(h) {
  x = x0;
  y = y0;
}

RoundedRect::RoundedRect(double x0, double y0, double w, double h, double radius)
    : Rect(x0, y0, w, h), radius_(std::max(0.0, radius)) {}

Circle::Circle(double x0, double y0, double radius) : radius_(radius) {
  x = x0;
  y = y0;
}

// Keeps half the vector from the second end to the first, so the ends are the midpoint plus and
// minus it: (0, 0) to (10, 4) gives midpoint (5, 2) and half vector (-5, -2).
Line::Line(double x1, double y1, double x2, double y2) : dx1_((x1 - x2) / 2), dy1_((y1 - y2) / 2) {
  x = (x1 + x2) / 2;
  y = (y1 + y2) / 2;
  strokeWidth_ = 1;
  stroke_ = {0, 0, 0, 1};
}

double Line::width() const { return 2 * std::abs(dx1_); }
double Line::height() const { return 2 * std::abs(dy1_); }

Bounds Line::contentBounds() const {
  const Affine m = contentTransform();
  const double ax = m.mapX(dx1_, dy1_), ay = m.mapY(dx1_, dy1_);
  const double bx = m.mapX(-dx1_, -dy1_), by = m.mapY(-dx1_, -dy1_);
  // Added after the ends are mapped, so the transform does not scale it; without it a horizontal
  // line would have bounds of no height.
  const double pad = strokeWidth_ / 2;
  return {std::min(ax, bx) - pad, std::min(ay, by) - pad, std::max(ax, bx) + pad, std::max(ay, by) + pad};
}

void Rect::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }
void RoundedRect::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }
void Circle::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }
void Line::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }

}  // namespace engine
