#include "engine/display/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/display/draw_support.h"
#include "engine/display/mask_cache.h"
#include "engine/display/shape_mesh.h"
#include "engine/display/shapes.h"

namespace engine {

namespace {
struct Span {
  double from, to, coverage;
};

// The pixel columns (or rows) that [a, b] touches: whole ones at full coverage, the partly covered
// ones at their share, which is exact antialiasing for edges parallel to the pixel grid.
int spansOf(double a, double b, Span out[3]) {
  const double fa = std::floor(a);
  if (b <= fa + 1) {
    out[0] = {fa, fa + 1, b - a};
    return 1;
  }
  int n = 0;
  const double ia = std::ceil(a), ib = std::floor(b);
  if (ia > a) out[n++] = {ia - 1, ia, ia - a};
  if (ib > ia) out[n++] = {ia, ib, 1};
  if (b > ib) out[n++] = {ib, ib + 1, b - ib};
  return n;
}
}  // namespace

bool Renderer::fillAxisRect(const Affine& m, double w, double h, Color c, double alpha) {
  // Unrotated, or turned by a quarter: the rectangle's sides stay on the pixel grid.
  const bool straight = std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9;
  const bool quarter = std::abs(m.a) < 1e-9 && std::abs(m.d) < 1e-9;
  if (!straight && !quarter) return false;
  const double xa = m.mapX(-w / 2, -h / 2), xb = m.mapX(w / 2, h / 2);
  const double ya = m.mapY(-w / 2, -h / 2), yb = m.mapY(w / 2, h / 2);
  const double x0 = std::min(xa, xb), x1 = std::max(xa, xb), y0 = std::min(ya, yb), y1 = std::max(ya, yb);
  const SDL_Color base = toSdl(c, alpha);
  if (base.a == 0 || x1 <= x0 || y1 <= y0) return true;
  Span xs[3], ys[3];
  const int nx = spansOf(x0, x1, xs), ny = spansOf(y0, y1, ys);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double coverage = xs[i].coverage * ys[j].coverage;
      const auto a = static_cast<Uint8>(std::lround(base.a * std::min(1.0, coverage)));
      if (a == 0) continue;
      SDL_SetRenderDrawColor(sdl_, base.r, base.g, base.b, a);
      const SDL_FRect r{static_cast<float>(xs[i].from), static_cast<float>(ys[j].from),
                        static_cast<float>(xs[i].to - xs[i].from), static_cast<float>(ys[j].to - ys[j].from)};
      if (a < 255 && blendIntoCanvas(r, base, a)) continue;
      // Opaque fills need no blending, which makes large backgrounds a plain copy.
      if (a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRectF(sdl_, &r);
      if (a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    }
  return true;
}

bool Renderer::fillDisc(const Affine& m, double r, Color c, double alpha) {
  const double rx = r * std::hypot(m.a, m.b), ry = r * std::hypot(m.c, m.d);
  // A disc stays a disc under rotation only with equal scales; an unrotated ellipse is a stretched disc.
  const bool axis = std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9;
  if (!axis && std::abs(rx - ry) > 0.01 * std::max(rx, ry)) return false;
  if (rx <= 0 || ry <= 0) return true;
  const int diameter = std::max(1, static_cast<int>(std::lround(2 * std::max(rx, ry))));
  const Mask& mask = masks_->get({diameter * 4, diameter * 4, diameter * 2, diameter * 2, 0, 0, 0, 1}, MaskKeep::Whole);
  if (mask.parts.empty()) return false;
  SDL_Texture* tex = mask.parts.front().texture;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  const SDL_Color col = toSdl(c, alpha);
  SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(tex, col.a);
  // The texture has a margin around the disc; scale it with the disc.
  const double sx = 2 * rx / diameter, sy = 2 * ry / diameter;
  const double w = tw * sx, h = th * sy;
  const SDL_FRect dst{static_cast<float>(m.tx - w / 2), static_cast<float>(m.ty - h / 2), static_cast<float>(w),
                      static_cast<float>(h)};
  SDL_RenderCopyF(sdl_, tex, nullptr, &dst);
  return true;
}

bool Renderer::drawMask(const Affine& m, double w, double h, double r, double strokePx, Color c, double alpha) {
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  if (sx <= 0 || sy <= 0 || w <= 0 || h <= 0) return true;
  // A skewed box is no rotated box; the caller falls back to its mesh.
  if (std::abs(m.a * m.c + m.b * m.d) > 1e-6 * sx * sy) return false;
  const SDL_Color col = toSdl(c, alpha);
  if (col.a == 0) return true;
  double pw = w * sx, ph = h * sy, prx = r * sx, pry = r * sy;
  // Boxes are symmetric, so a turn counts modulo a half turn, and a quarter turn swaps the sides.
  double deg = std::remainder(std::atan2(m.b, m.a) * 180 / 3.14159265358979323846, 180.0);
  if (std::abs(std::abs(deg) - 90) < 1e-6) {
    std::swap(pw, ph);
    std::swap(prx, pry);
    deg = 0;
  }
  const bool straight = std::abs(deg) < 1e-6;
  auto quarters = [](double v) { return static_cast<int>(std::lround(v * 4)); };
  // Turned masks are drawn by nearest sampling: twice as dense, their ramp still shades the rim.
  MaskKey key{quarters(pw), quarters(ph), quarters(prx), quarters(pry), quarters(strokePx), 0, 0, straight ? 1 : 2};
  if (key.w <= 0 || key.h <= 0) return true;
  const int tw = maskSide(key.w, key.stroke), th = maskSide(key.h, key.stroke);
  const double left = m.tx - tw / 2.0, top = m.ty - th / 2.0;
  // Unturned, the mask lands on whole pixels with the sub-pixel position drawn into it: a plain
  // blend, no resampling.
  const int li = static_cast<int>(std::lround(left)), ti = static_cast<int>(std::lround(top));
  if (straight) {
    key.phaseX = quarters(left - li);
    key.phaseY = quarters(top - ti);
  }
  const Mask& mask = masks_->get(key, straight ? MaskKeep::Rim : MaskKeep::Whole);
  if (mask.parts.empty()) return false;
  if (!straight) {
    SDL_Texture* tex = mask.parts.front().texture;
    // Turned: one textured quad, its colour in the vertices.
    const double hw = tw / 2.0 / sx, hh = th / 2.0 / sy;
    const double xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = {{static_cast<float>(m.mapX(xs[i], ys[i])), static_cast<float>(m.mapY(xs[i], ys[i]))}, col,
              {us[i], vs[i]}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
    return true;
  }
  // Blending a modulated texture costs several times a plain fill, so the uniform inside is
  // filled (or, inside an outline, skipped) and only the rim around it comes from the mask.
  for (const MaskPart& part : mask.parts) {
    SDL_SetTextureColorMod(part.texture, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(part.texture, col.a);
    const SDL_Rect dst{li + part.area.x, ti + part.area.y, part.area.w, part.area.h};
    SDL_RenderCopy(sdl_, part.texture, nullptr, &dst);
  }
  if (mask.innerFull && mask.innerW > 0 && mask.innerH > 0) {
    SDL_SetRenderDrawColor(sdl_, col.r, col.g, col.b, col.a);
    const SDL_Rect inner{li + mask.innerX, ti + mask.innerY, mask.innerW, mask.innerH};
    SDL_RenderFillRect(sdl_, &inner);
  }
  return true;
}

void Renderer::draw(const Rect& o, const Affine& m, double alpha) {
  if (damage_.skip(o, m, alpha, Fingerprint(), o.width(), o.height())) return;
  const bool filled = fillAxisRect(m, o.width(), o.height(), o.fillColor(), alpha);
  drawBox(o, m, alpha, {o.width(), o.height(), 0}, rectOutline(o.width(), o.height()), filled);
}

void Renderer::draw(const RoundedRect& o, const Affine& m, double alpha) {
  if (damage_.skip(o, m, alpha, Fingerprint().add(o.radius()), o.width(), o.height())) return;
  const double ps = pixelScaleOf(m);
  const double r = std::clamp(o.radius(), 0.0, std::min(o.width(), o.height()) / 2);
  drawBox(o, m, alpha, {o.width(), o.height(), r},
          roundedRectOutline(o.width(), o.height(), o.radius(), std::max(2, segmentsFor(o.radius() * ps) / 4)), false);
}

void Renderer::draw(const Circle& o, const Affine& m, double alpha) {
  if (damage_.skip(o, m, alpha, Fingerprint().add(o.radius()), o.width(), o.height(), scaledCopy(m, 1, 1, 0, 0))) return;
  // A circle is a square with corners of its radius.
  const double r = o.radius();
  const bool filled = fillDisc(m, r, o.fillColor(), alpha);
  drawBox(o, m, alpha, {2 * r, 2 * r, r}, circleOutline(r, segmentsFor(r * pixelScaleOf(m))), filled);
}

void Renderer::drawBox(const DisplayObject& o, const Affine& m, double alpha, const BoxSize& box,
                       const std::vector<Point>& outline, bool filled) {
  const double ps = pixelScaleOf(m);
  std::vector<MeshVertex> mesh;
  const auto px = transformed(outline, m);
  // A translucent mesh would blend twice where its triangles meet; those draw as one mask.
  if (!filled && translucent(o.fillColor(), alpha))
    filled = drawMask(m, box.width, box.height, box.radius, 0, o.fillColor(), alpha);
  if (!filled) {
    fillConvex(px, o.fillColor(), mesh);
    drawMesh(sdl_, mesh, alpha);
    mesh.clear();
  }
  if (o.strokeWidth() > 0) {
    // Hairlines keep a one-pixel band at a fainter colour, as the mesh does.
    const double sw = o.strokeWidth() * ps;
    Color sc = o.strokeColor();
    if (sw < 1) sc.a *= static_cast<float>(sw);
    if (!translucent(sc, alpha) || !drawMask(m, box.width, box.height, box.radius, std::max(sw, 1.0), sc, alpha)) {
      strokeClosed(px, sw, o.strokeColor(), mesh);
      drawMesh(sdl_, mesh, alpha);
    }
  }
}

void Renderer::draw(const Line& o, const Affine& m, double alpha) {
  if (damage_.skip(o, m, alpha, Fingerprint().add(o.dx1()).add(o.dy1()), o.width(), o.height()))
    return;
  const double ps = pixelScaleOf(m);
  std::vector<MeshVertex> mesh;
  const double len = std::hypot(o.dx1() * 2, o.dy1() * 2);
  if (len <= 0) return;
  const double w = std::max(o.strokeWidth(), 0.0);
  const double ang = std::atan2(o.dy2() - o.dy1(), o.dx2() - o.dx1()) * 180 / 3.14159265358979323846;
  const Affine lm = m * Affine::of(0, 0, ang, 1, 1);
  Color c = o.strokeColor();
  if (fillAxisRect(lm, len, w, c, alpha)) return;
  // A line thinner than a pixel keeps its one-pixel feather at reduced strength.
  const double across = w * std::hypot(lm.c, lm.d);
  double shownW = w;
  if (across < 1) {
    c.a *= static_cast<float>(across);
    shownW = across > 0 ? w / across : 1 / ps;
  }
  if (translucent(c, alpha) && drawMask(lm, len, shownW, 0, 0, c, alpha)) return;
  fillConvex(transformed(rectOutline(len, shownW), lm), c, mesh);
  drawMesh(sdl_, mesh, alpha);
}

}  // namespace engine
