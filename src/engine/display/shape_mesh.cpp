#include "engine/display/shape_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

std::vector<Point> rectOutline(double w, double h) {
  return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

std::vector<Point> roundedRectOutline(double w, double h, double r, int segments) {
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  if (r <= 0) return rectOutline(w, h);
  std::vector<Point> pts;
  const double cx[4] = {w / 2 - r, w / 2 - r, -w / 2 + r, -w / 2 + r};
  const double cy[4] = {-h / 2 + r, h / 2 - r, h / 2 - r, -h / 2 + r};
  // Corners in clockwise order on screen (y down): top right, bottom right, bottom left, top left.
  for (int c = 0; c < 4; ++c) {
    const double a0 = -std::numbers::pi / 2 + c * std::numbers::pi / 2;
    for (int i = 0; i <= segments; ++i) {
      const double a = a0 + (std::numbers::pi / 2) * i / segments;
      pts.push_back({cx[c] + r * std::cos(a), cy[c] + r * std::sin(a)});
    }
  }
  return pts;
}

std::vector<Point> circleOutline(double r, int segments) {
  std::vector<Point> pts;
  pts.reserve(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * std::numbers::pi * i / segments;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

int segmentsFor(double radiusPixels) {
  return std::clamp(static_cast<int>(std::ceil(radiusPixels * 0.75)), 12, 160);
}

std::vector<Point> transformed(const std::vector<Point>& points, const Affine& m) {
  std::vector<Point> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back({m.mapX(p.x, p.y), m.mapY(p.x, p.y)});
  return out;
}

namespace {

double signedArea(const std::vector<Point>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// The polygon moved outwards by d pixels (inwards when d < 0), corners mitred with a cap so that
// sharp corners do not spike.
std::vector<Point> offset(const std::vector<Point>& p, double d) {
  const std::size_t n = p.size();
  const double sign = signedArea(p) >= 0 ? 1 : -1;
  std::vector<Point> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& prev = p[(i + n - 1) % n];
    const Point& cur = p[i];
    const Point& next = p[(i + 1) % n];
    auto normal = [sign](const Point& a, const Point& b) {
      double ex = b.x - a.x, ey = b.y - a.y;
      const double len = std::hypot(ex, ey);
      if (len < 1e-9) return Point{0, 0};
      // Outward normal for a polygon of positive area (clockwise on screen).
      return Point{sign * ey / len, -sign * ex / len};
    };
    Point n1 = normal(prev, cur), n2 = normal(cur, next);
    if (n1.x == 0 && n1.y == 0) n1 = n2;
    if (n2.x == 0 && n2.y == 0) n2 = n1;
    double mx = n1.x + n2.x, my = n1.y + n2.y;
    const double dot = 1 + (n1.x * n2.x + n1.y * n2.y);
    double scale = dot > 1e-6 ? 1 / dot : 0;
    scale = std::min(scale, 2.0);
    mx *= scale;
    my *= scale;
    out[i] = {cur.x + mx * d, cur.y + my * d};
  }
  return out;
}

void push(std::vector<MeshVertex>& out, const Point& p, Color c) {
  out.push_back({static_cast<float>(p.x), static_cast<float>(p.y), c});
}

// Triangles of the band between two outlines of equal length, colour ca on a and cb on b.
void band(const std::vector<Point>& a, Color ca, const std::vector<Point>& b, Color cb, std::vector<MeshVertex>& out) {
  const std::size_t n = a.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    push(out, a[i], ca);
    push(out, b[i], cb);
    push(out, b[j], cb);
    push(out, a[i], ca);
    push(out, b[j], cb);
    push(out, a[j], ca);
  }
}

}  // namespace

namespace {

// Signed distance in pixels (negative inside) to the box's edge. Stretched corners are ellipses,
// measured in a space where they are round and brought back along the distance's gradient; square
// corners measure by the larger axis distance, which keeps an outline's corners mitred as the
// meshes make them.
double boxDistance(const PixelBox& b, double x, double y) {
  const double rx = std::clamp(b.radiusX, 0.0, b.halfW), ry = std::clamp(b.radiusY, 0.0, b.halfH);
  if (rx <= 0 || ry <= 0) return std::max(std::abs(x) - b.halfW, std::abs(y) - b.halfH);
  const double k = ry / rx;
  const double qx = std::abs(x) * k - (b.halfW - rx) * k, qy = std::abs(y) - (b.halfH - ry);
  if (qx > 0 && qy > 0) {
    const double len = std::hypot(qx, qy);
    const double gx = qx / len * k, gy = qy / len;
    return (len - ry) / std::hypot(gx, gy);
  }
  const double dx = std::abs(x) - b.halfW, dy = std::abs(y) - b.halfH;
  if (qx > 0) return dx;
  if (qy > 0) return dy;
  return std::max(dx, dy);
}

}  // namespace

// Where the column is clear of the corners (qx <= 0 as boxDistance measures it), the distance is
// the row's, or the larger of the column's and the row's: never more than that larger one.
double boxDepthX(const PixelBox& b, double x) {
  const double rx = std::clamp(b.radiusX, 0.0, b.halfW), ry = std::clamp(b.radiusY, 0.0, b.halfH);
  if (rx > 0 && ry > 0) {
    const double k = ry / rx;
    if (std::abs(x) * k - (b.halfW - rx) * k > 0) return 0;
  }
  return std::max(0.0, b.halfW - std::abs(x));
}

double boxDepthY(const PixelBox& b, double y) { return std::max(0.0, b.halfH - std::abs(y)); }

double boxCoverage(const PixelBox& box, double x, double y) {
  const double d = boxDistance(box, x, y);
  if (box.stroke > 0) return std::clamp(box.stroke / 2 + 0.5 - std::abs(d), 0.0, 1.0);
  return std::clamp(0.5 - d, 0.0, 1.0);
}

void fillConvex(const std::vector<Point>& polygon, Color color, std::vector<MeshVertex>& out) {
  if (polygon.size() < 3 || color.a <= 0) return;
  const auto inner = offset(polygon, -0.5);
  const auto outer = offset(polygon, 0.5);
  Point c{0, 0};
  for (const auto& p : inner) {
    c.x += p.x;
    c.y += p.y;
  }
  c.x /= static_cast<double>(inner.size());
  c.y /= static_cast<double>(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    push(out, c, color);
    push(out, inner[i], color);
    push(out, inner[(i + 1) % inner.size()], color);
  }
  Color clear = color;
  clear.a = 0;
  band(inner, color, outer, clear, out);
}

void strokeClosed(const std::vector<Point>& polygon, double width, Color color, std::vector<MeshVertex>& out) {
  if (polygon.size() < 3 || width <= 0 || color.a <= 0) return;
  Color clear = color;
  clear.a = 0;
  // Hairlines keep a one-pixel core with a fainter colour instead of vanishing.
  const double core = std::max(width - 1, 0.0);
  if (width < 1) color.a *= static_cast<float>(width);
  const auto outerSolid = offset(polygon, core / 2);
  const auto innerSolid = offset(polygon, -core / 2);
  const auto outerClear = offset(polygon, core / 2 + 1);
  const auto innerClear = offset(polygon, -core / 2 - 1);
  if (core > 0) band(innerSolid, color, outerSolid, color, out);
  band(outerSolid, color, outerClear, clear, out);
  band(innerSolid, color, innerClear, clear, out);
}

}  // namespace engine
