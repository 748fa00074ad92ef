#include "engine/display/draw_support.h"

#include <algorithm>
#include <cmath>

namespace engine {

SDL_Color toSdl(Color c, double alpha) {
  auto ch = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

bool translucent(Color c, double alpha) { return toSdl(c, alpha).a < 255; }

double pixelScaleOf(const Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

bool scaledCopy(const Affine& m, double w, double h, double srcW, double srcH) {
  if (std::abs(m.b) > 1e-9 || std::abs(m.c) > 1e-9) return false;
  return std::abs(w * std::abs(m.a) - srcW) > 1e-3 || std::abs(h * std::abs(m.d) - srcH) > 1e-3;
}

double luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

PixelRect clipPixelsOf(const Bounds& local, const Affine& m) {
  const Bounds px = boxOf(m * Affine::of((local.xMin + local.xMax) / 2, (local.yMin + local.yMax) / 2, 0, 1, 1),
                          local.xMax - local.xMin, local.yMax - local.yMin);
  return {static_cast<int>(std::lround(px.xMin)), static_cast<int>(std::lround(px.yMin)),
          static_cast<int>(std::lround(px.xMax)), static_cast<int>(std::lround(px.yMax))};
}

void drawMesh(SDL_Renderer* sdl, const std::vector<MeshVertex>& mesh, double alpha) {
  if (mesh.empty()) return;
  std::vector<SDL_Vertex> v;
  v.reserve(mesh.size());
  for (const auto& m : mesh) v.push_back({{m.x, m.y}, toSdl(m.color, alpha), {0, 0}});
  SDL_RenderGeometry(sdl, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

}  // namespace engine
