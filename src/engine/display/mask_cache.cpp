#include "engine/display/mask_cache.h"

#include <cmath>

#include "engine/display/shape_mesh.h"

namespace engine {

namespace {

constexpr std::size_t kMaxMasks = 96;
constexpr long kMaxMaskPixels = 8L << 20;

// The larger of two crosses through the centre of pixels (w x h, row pitch in words) whose alpha is
// the centre's: the centre row's run grown up and down, or the centre column's grown sideways.
void innerRect(const Uint32* px, int pitch, int w, int h, int& ox, int& oy, int& ow, int& oh) {
  ox = oy = ow = oh = 0;
  const int cx = w / 2, cy = h / 2;
  const Uint32 v = px[cy * pitch + cx] >> 24;
  auto same = [&](int x, int y) { return (px[y * pitch + x] >> 24) == v; };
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

}  // namespace

int maskSide(int quarters, int strokeQuarters) {
  return static_cast<int>(std::ceil((quarters + strokeQuarters) / 4.0)) + 2 + (strokeQuarters > 0 ? 2 : 0);
}

MaskCache::~MaskCache() {
  for (auto& [k, m] : masks_)
    if (m.texture) SDL_DestroyTexture(m.texture);
}

const Mask& MaskCache::get(const MaskKey& key) {
  auto it = masks_.find(key);
  if (it != masks_.end()) return it->second;
  const int w = maskSide(key.w, key.stroke) * key.density, h = maskSide(key.h, key.stroke) * key.density;
  // Shapes that grow or shrink make a mask per frame; the oldest masks go first.
  while (!order_.empty() && (masks_.size() >= kMaxMasks || pixels_ + long{w} * h > kMaxMaskPixels)) {
    const MaskKey oldest = order_.front();
    order_.erase(order_.begin());
    if (auto o = masks_.find(oldest); o != masks_.end()) {
      if (o->second.texture) {
        int ow = 0, oh = 0;
        SDL_QueryTexture(o->second.texture, nullptr, nullptr, &ow, &oh);
        pixels_ -= long{ow} * oh;
        SDL_DestroyTexture(o->second.texture);
      }
      masks_.erase(o);
    }
  }
  Mask mask;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    const PixelBox box{key.w / 8.0, key.h / 8.0, key.rx / 4.0, key.ry / 4.0, key.stroke / 4.0};
    // Measured in screen pixels, so a denser mask keeps a one-pixel ramp on screen.
    const double k = 1.0 / key.density;
    const double cx = w * k / 2 + key.phaseX / 4.0, cy = h * k / 2 + key.phaseY / 4.0;
    auto* px = static_cast<Uint32*>(s->pixels);
    const int pitch = s->pitch / 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double cov = boxCoverage(box, (x + 0.5) * k - cx, (y + 0.5) * k - cy);
        px[y * pitch + x] = (static_cast<Uint32>(std::lround(cov * 255)) << 24) | 0x00FFFFFF;
      }
    if (key.density == 1) innerRect(px, pitch, w, h, mask.innerX, mask.innerY, mask.innerW, mask.innerH);
    mask.innerFull = mask.innerW > 0 && (px[mask.innerY * pitch + mask.innerX] >> 24) == 255;
    mask.texture = SDL_CreateTextureFromSurface(sdl_, s);
    SDL_FreeSurface(s);
    if (mask.texture) {
      SDL_SetTextureBlendMode(mask.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(mask.texture, SDL_ScaleModeLinear);
      pixels_ += long{w} * h;
    }
  }
  order_.push_back(key);
  ++made_;
  return masks_[key] = mask;
}

}  // namespace engine
