#include "engine/display/mask_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/display/shape_mesh.h"
#include "software_canvas.h"

namespace engine {
namespace {

constexpr Uint8 kR = 200, kG = 120, kB = 40, kA = 150;

// What canvas holds after copies (a texture's part from each to its place, shifted by (1, 1)) in
// colour kR, kG, kB at opacity kA and, when fill is given, that rectangle filled: a straight mask as
// the renderer draws it.
struct Copy {
  SDL_Texture* texture;
  SDL_Rect from, to;
};
std::vector<Uint32> drawn(testing::SoftwareCanvas& canvas, const std::vector<Copy>& copies, const SDL_Rect* fill) {
  SDL_SetRenderDrawBlendMode(canvas.sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(canvas.sdl, 30, 60, 90, 255);
  SDL_RenderClear(canvas.sdl);
  for (const Copy& c : copies) {
    SDL_SetTextureColorMod(c.texture, kR, kG, kB);
    SDL_SetTextureAlphaMod(c.texture, kA);
    const SDL_Rect to{1 + c.to.x, 1 + c.to.y, c.to.w, c.to.h};
    SDL_RenderCopy(canvas.sdl, c.texture, &c.from, &to);
  }
  if (fill) {
    SDL_SetRenderDrawBlendMode(canvas.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(canvas.sdl, kR, kG, kB, kA);
    const SDL_Rect to{1 + fill->x, 1 + fill->y, fill->w, fill->h};
    SDL_RenderFillRect(canvas.sdl, &to);
  }
  std::vector<Uint32> px;
  for (int y = 0; y < canvas.surface->h; ++y)
    for (int x = 0; x < canvas.surface->w; ++x) px.push_back(canvas.pixel(x, y));
  return px;
}

struct RimCase {
  const char* name;
  MaskKey key;
  // The most of the whole mask's pixels the rim may keep.
  double keptAtMost;
};

// Quarter pixels: a wide pill as a button's shade, a panel with small corners at a sub-pixel
// phase, a square, an outline (its inside skipped, not filled) and a box too small for an inside.
const RimCase kRimCases[] = {
    {"pill", {4000, 440, 220, 220, 0, 0, 0, 1}, 0.5},
    {"panel at a phase", {3200, 4800, 40, 40, 0, 1, 3, 1}, 0.1},
    {"square", {800, 800, 0, 0, 0, 2, 0, 1}, 0.1},
    {"outline", {2400, 1600, 80, 80, 12, 0, 0, 1}, 0.2},
    {"tiny", {6, 6, 0, 0, 0, 0, 0, 1}, 1.0},
};

// Keeping only the rim of a mask keeps a fraction of its pixels and draws exactly what the whole
// mask's texture drew around its inner rectangle.
TEST(MaskCache, TheRimAloneDrawsAsTheWholeMaskWithAFractionOfItsPixels) {
  for (const RimCase& c : kRimCases) {
    SCOPED_TRACE(c.name);
    const int w = maskSide(c.key.w, c.key.stroke), h = maskSide(c.key.h, c.key.stroke);
    testing::SoftwareCanvas canvas(w + 2, h + 2);
    ASSERT_TRUE(canvas.ok());
    MaskCache whole(canvas.sdl), rim(canvas.sdl);
    const Mask& all = whole.get(c.key, MaskKeep::Whole);
    const Mask& kept = rim.get(c.key, MaskKeep::Rim);
    ASSERT_EQ(all.parts.size(), 1u);
    ASSERT_FALSE(kept.parts.empty());
    EXPECT_EQ(whole.pixels(), long{w} * h);
    EXPECT_LE(rim.pixels(), c.keptAtMost * w * h);
    // The whole texture's bands around the inner rectangle, each part of the rim its own texture.
    const int ix = all.innerX, iy = all.innerY, iw = all.innerW, ih = all.innerH;
    std::vector<Copy> bands;
    for (const SDL_Rect& r : {SDL_Rect{0, 0, w, iy}, SDL_Rect{0, iy + ih, w, h - iy - ih}, SDL_Rect{0, iy, ix, ih},
                              SDL_Rect{ix + iw, iy, w - ix - iw, ih}})
      if (iw > 0 && ih > 0 && r.w > 0 && r.h > 0) bands.push_back({all.parts[0].texture, r, r});
    if (bands.empty()) bands.push_back({all.parts[0].texture, {0, 0, w, h}, {0, 0, w, h}});
    std::vector<Copy> parts;
    for (const MaskPart& p : kept.parts) parts.push_back({p.texture, {0, 0, p.area.w, p.area.h}, p.area});
    const SDL_Rect inner{ix, iy, iw, ih};
    EXPECT_EQ(drawn(canvas, parts, kept.innerFull ? &inner : nullptr),
              drawn(canvas, bands, all.innerFull ? &inner : nullptr));
  }
}

// Pixels whose column and row both lie a ramp's half width inside the straight sides are filled
// (or, inside an outline, left clear) without measuring their distance: the measured coverage there
// must be exactly that, the corners' curves included, and such pixels must exist to be skipped.
TEST(MaskCache, PixelsSureOfTheirCoverageAreExactlyWhatTheDistanceGives) {
  struct Case {
    const char* name;
    PixelBox box;
  };
  const Case cases[] = {
      {"square", {20, 10, 0, 0, 0}},
      {"round corners", {20, 10, 6, 6, 0}},
      {"stretched corners", {30, 8, 12, 4, 0}},
      {"a pill, corners past half the height", {25, 5, 9, 9, 0}},
      {"outline", {20, 12, 5, 5, 3}},
      {"square outline", {15, 15, 0, 0, 1.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double ramp = c.box.stroke > 0 ? c.box.stroke / 2 + 0.5 : 0.5;
    const double expected = c.box.stroke > 0 ? 0.0 : 1.0;
    int sure = 0;
    for (double y = -c.box.halfH - 2; y <= c.box.halfH + 2; y += 0.25)
      for (double x = -c.box.halfW - 2; x <= c.box.halfW + 2; x += 0.25) {
        if (std::min(boxDepthX(c.box, x), boxDepthY(c.box, y)) < ramp) continue;
        ++sure;
        ASSERT_EQ(boxCoverage(c.box, x, y), expected) << "at " << x << ", " << y;
      }
    EXPECT_GT(sure, 0);
  }
}

}  // namespace
}  // namespace engine
