#include "engine/display/mask_cache.h"

#include <cmath>

#include "engine/display/shape_mesh.h"

namespace engine {

namespace {

constexpr std::size_t kMaxMasks = 96;
constexpr long kMaxMaskPixels = 8L << 20;

// The larger of two crosses through the centre of the coverage a (w x h) whose coverage is the
// centre's: the centre row's run grown up and down, or the centre column's grown sideways.
void innerRect(const std::vector<Uint8>& a, int w, int h, int& ox, int& oy, int& ow, int& oh) {
  ox = oy = ow = oh = 0;
  const int cx = w / 2, cy = h / 2;
  const Uint8 v = a[cy * w + cx];
  auto same = [&](int x, int y) { return a[y * w + x] == v; };
  auto rowSame = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (!same(x, y)) return false;
    return true;
  };
  auto colSame = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (!same(x, y)) return false;
    return true;
  };
  int x0 = cx, x1 = cx + 1;
  while (x0 > 0 && same(x0 - 1, cy)) --x0;
  while (x1 < w && same(x1, cy)) ++x1;
  int y0 = cy, y1 = cy + 1;
  while (y0 > 0 && rowSame(y0 - 1, x0, x1)) --y0;
  while (y1 < h && rowSame(y1, x0, x1)) ++y1;
  int by0 = cy, by1 = cy + 1;
  while (by0 > 0 && same(cx, by0 - 1)) --by0;
  while (by1 < h && same(cx, by1)) ++by1;
  int bx0 = cx, bx1 = cx + 1;
  while (bx0 > 0 && colSame(bx0 - 1, by0, by1)) --bx0;
  while (bx1 < w && colSame(bx1, by0, by1)) ++bx1;
  if ((x1 - x0) * (y1 - y0) >= (bx1 - bx0) * (by1 - by0)) {
    ox = x0, oy = y0, ow = x1 - x0, oh = y1 - y0;
  } else {
    ox = bx0, oy = by0, ow = bx1 - bx0, oh = by1 - by0;
  }
  if (v != 0 && v != 255) ow = oh = 0;
}

// A white texture of the coverage a (w wide) inside area, as alpha; null when SDL cannot make it.
SDL_Texture* coverageTexture(SDL_Renderer* sdl, const std::vector<Uint8>& a, int w, const SDL_Rect& area) {
  SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, area.w, area.h);
  if (!t) return nullptr;
  std::vector<Uint32> px(static_cast<std::size_t>(area.w) * area.h);
  for (int y = 0; y < area.h; ++y)
    for (int x = 0; x < area.w; ++x)
      px[static_cast<std::size_t>(y) * area.w + x] = (Uint32{a[(area.y + y) * w + area.x + x]} << 24) | 0x00FFFFFF;
  if (SDL_UpdateTexture(t, nullptr, px.data(), area.w * 4) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace

int maskSide(int quarters, int strokeQuarters) {
  return static_cast<int>(std::ceil((quarters + strokeQuarters) / 4.0)) + 2 + (strokeQuarters > 0 ? 2 : 0);
}

MaskCache::~MaskCache() {
  for (auto& [k, m] : masks_)
    for (const MaskPart& p : m.parts) SDL_DestroyTexture(p.texture);
}

const Mask& MaskCache::get(const MaskKey& key, MaskKeep keep) {
  const Entry entry{key, keep};
  auto it = masks_.find(entry);
  if (it != masks_.end()) return it->second;
  const int w = maskSide(key.w, key.stroke) * key.density, h = maskSide(key.h, key.stroke) * key.density;
  // Shapes that grow or shrink make a mask per frame; the oldest masks go first.
  while (!order_.empty() && (masks_.size() >= kMaxMasks || pixels_ + long{w} * h > kMaxMaskPixels)) {
    if (auto o = masks_.find(order_.front()); o != masks_.end()) {
      for (const MaskPart& p : o->second.parts) {
        pixels_ -= long{p.area.w} * p.area.h;
        SDL_DestroyTexture(p.texture);
      }
      masks_.erase(o);
    }
    order_.erase(order_.begin());
  }
  Mask mask;
  const PixelBox box{key.w / 8.0, key.h / 8.0, key.rx / 4.0, key.ry / 4.0, key.stroke / 4.0};
  // Measured in screen pixels, so a denser mask keeps a one-pixel ramp on screen.
  const double k = 1.0 / key.density;
  const double cx = w * k / 2 + key.phaseX / 4.0, cy = h * k / 2 + key.phaseY / 4.0;
  // A large box's inside is most of its pixels, and sure of its coverage: only the band along its
  // edges is measured, which keeps a panel's or a bar's first frame at a new position cheap.
  const double ramp = box.stroke > 0 ? box.stroke / 2 + 0.5 : 0.5;
  const Uint8 inside = box.stroke > 0 ? 0 : 255;
  std::vector<double> depthX(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) depthX[static_cast<std::size_t>(x)] = boxDepthX(box, (x + 0.5) * k - cx);
  std::vector<Uint8> coverage(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const double py = (y + 0.5) * k - cy;
    const bool rowInside = boxDepthY(box, py) >= ramp;
    for (int x = 0; x < w; ++x)
      coverage[static_cast<std::size_t>(y) * w + x] =
          rowInside && depthX[static_cast<std::size_t>(x)] >= ramp
              ? inside
              : static_cast<Uint8>(std::lround(boxCoverage(box, (x + 0.5) * k - cx, py) * 255));
  }
  if (key.density == 1) innerRect(coverage, w, h, mask.innerX, mask.innerY, mask.innerW, mask.innerH);
  mask.innerFull = mask.innerW > 0 && coverage[static_cast<std::size_t>(mask.innerY) * w + mask.innerX] == 255;
  const int ix = mask.innerX, iy = mask.innerY, iw = mask.innerW, ih = mask.innerH;
  std::vector<SDL_Rect> areas;
  if (keep == MaskKeep::Rim && iw > 0 && ih > 0) {
    for (const SDL_Rect& r : {SDL_Rect{0, 0, w, iy}, SDL_Rect{0, iy + ih, w, h - iy - ih}, SDL_Rect{0, iy, ix, ih},
                              SDL_Rect{ix + iw, iy, w - ix - iw, ih}})
      if (r.w > 0 && r.h > 0) areas.push_back(r);
  } else {
    areas.push_back({0, 0, w, h});
  }
  for (const SDL_Rect& area : areas) {
    SDL_Texture* t = coverageTexture(sdl_, coverage, w, area);
    if (!t) {
      for (const MaskPart& p : mask.parts) SDL_DestroyTexture(p.texture);
      mask.parts.clear();
      break;
    }
    mask.parts.push_back({t, area});
  }
  for (const MaskPart& p : mask.parts) pixels_ += long{p.area.w} * p.area.h;
  order_.push_back(entry);
  ++made_;
  return masks_[entry] = std::move(mask);
}

}  // namespace engine
