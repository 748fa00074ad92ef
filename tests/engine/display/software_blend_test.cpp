// Our own translucent fill and turned, tinted copy against SDL's blended fill and textured
// triangles, over a surface of every kind of pixel.

#include "engine/display/software_blend.h"
#include "engine/display/tint_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace engine {
namespace {

// 64 x 64 pixels through many colours and opacities.
SDL_Surface* patterned() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      static_cast<std::uint32_t*>(s->pixels)[y * 64 + x] =
          (static_cast<std::uint32_t>(x * 4 + 3) << 24) | (static_cast<std::uint32_t>(y * 4) << 16) |
          (static_cast<std::uint32_t>((x * y) & 0xff) << 8) | static_cast<std::uint32_t>(255 - x * 4);
  return s;
}

int channelDifference(std::uint32_t p, std::uint32_t q) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff)));
  return most;
}

struct Fill {
  Uint8 r, g, b, a;
};

class BlendFill : public ::testing::TestWithParam<Fill> {};

TEST_P(BlendFill, MatchesSdlsBlendWithinOneStepAndKeepsToTheRectAndClip) {
  const Fill f = GetParam();
  SDL_Surface* ours = patterned();
  SDL_Surface* sdls = patterned();
  const SDL_Rect rect{-5, 4, 60, 70}, clip{0, 0, 50, 64};
  blendFill(ours, rect, clip, f.r, f.g, f.b, f.a);
  SDL_Renderer* sw = SDL_CreateSoftwareRenderer(sdls);
  SDL_SetRenderDrawBlendMode(sw, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sw, f.r, f.g, f.b, f.a);
  SDL_RenderSetClipRect(sw, &clip);
  SDL_RenderFillRect(sw, &rect);
  SDL_RenderFlush(sw);
  int worst = 0;
  for (int i = 0; i < 64 * 64; ++i)
    worst = std::max(worst, channelDifference(static_cast<std::uint32_t*>(ours->pixels)[i],
                                              static_cast<std::uint32_t*>(sdls->pixels)[i]));
  EXPECT_LE(worst, 1);
  // Outside the rect and clip nothing changed.
  SDL_Surface* untouched = patterned();
  for (int y : {0, 1, 2, 3})
    EXPECT_EQ(static_cast<std::uint32_t*>(ours->pixels)[y * 64 + 10], static_cast<std::uint32_t*>(untouched->pixels)[y * 64 + 10]);
  EXPECT_EQ(static_cast<std::uint32_t*>(ours->pixels)[20 * 64 + 55], static_cast<std::uint32_t*>(untouched->pixels)[20 * 64 + 55]);
  SDL_DestroyRenderer(sw);
  for (SDL_Surface* s : {ours, sdls, untouched}) SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Colours, BlendFill,
                         ::testing::Values(Fill{255, 255, 255, 128}, Fill{0, 0, 0, 1}, Fill{255, 216, 0, 254},
                                           Fill{12, 200, 77, 64}, Fill{255, 255, 255, 0}));

// A copy of a 24 x 16 part of the patterned image, turned by deg about (cx, cy), tinted.
struct Copy {
  double deg, cx, cy;
  Uint8 r, g, b, a;
};

class BlendMapped : public ::testing::TestWithParam<Copy> {};

TEST_P(BlendMapped, MatchesSdlsTexturedTrianglesAndKeepsToTheClip) {
  const Copy k = GetParam();
  SDL_Surface* source = patterned();
  SDL_Surface* ours = patterned();
  SDL_Surface* sdls = patterned();
  const SDL_Rect from{8, 20, 24, 16}, clip{4, 0, 52, 58};
  const double rad = k.deg * M_PI / 180, cs = std::cos(rad), sn = std::sin(rad);
  // Corners of the part about its centre, turned and moved to (cx, cy).
  const double xs[4] = {-12, 12, 12, -12}, ys[4] = {-8, -8, 8, 8};
  SDL_Renderer* sw = SDL_CreateSoftwareRenderer(sdls);
  SDL_Texture* tex = SDL_CreateTextureFromSurface(sw, source);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const double x = k.cx + cs * xs[i] - sn * ys[i], y = k.cy + sn * xs[i] + cs * ys[i];
    v[i] = {{static_cast<float>(x), static_cast<float>(y)},
            {k.r, k.g, k.b, k.a},
            {static_cast<float>((from.x + 12 + xs[i]) / 64), static_cast<float>((from.y + 8 + ys[i]) / 64)}};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderSetClipRect(sw, &clip);
  SDL_RenderGeometry(sw, tex, v, 4, idx, 6);
  SDL_RenderFlush(sw);
  // SDL cuts the corners to whole pixels toward zero.
  auto pixel = [&](int i) { return SDL_Point{static_cast<int>(v[i].position.x), static_cast<int>(v[i].position.y)}; };
  const SDL_Point corners[4] = {pixel(0), pixel(1), pixel(2), pixel(3)};
  const auto map = copyMap(corners, from, std::fmod(k.deg, 360) != 0);
  ASSERT_TRUE(map);
  SDL_Rect area;
  SDL_Surface* tinted = tintedCopy(source, from, k.r, k.g, k.b, area);
  ASSERT_NE(tinted, nullptr);
  EXPECT_TRUE(area.x == from.x && area.y == from.y && area.w == from.w && area.h == from.h);
  blendMapped(ours, clip, Texels{static_cast<const Uint32*>(tinted->pixels), tinted->pitch, area}, from, *map, k.a);
  SDL_FreeSurface(tinted);
  SDL_Surface* untouched = patterned();
  int differing = 0, worst = 0, drawn = 0, outsideClip = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t o = static_cast<std::uint32_t*>(ours->pixels)[y * 64 + x];
      const std::uint32_t s = static_cast<std::uint32_t*>(sdls->pixels)[y * 64 + x];
      const std::uint32_t u = static_cast<std::uint32_t*>(untouched->pixels)[y * 64 + x];
      const bool inClip = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
      if (o != u) ++(inClip ? drawn : outsideClip);
      const int d = channelDifference(o, s);
      if (d > 1) ++differing;
      else worst = std::max(worst, d);
    }
  EXPECT_EQ(outsideClip, 0);
  EXPECT_GT(drawn, 100) << "the copy lies in view";
  // Only where a pixel centre sits on a source pixel's or the copy's edge may the two pick a
  // different source pixel; elsewhere the blends agree within a step.
  EXPECT_LE(differing, drawn / 100) << drawn << " drawn";
  EXPECT_LE(worst, 1);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(sw);
  for (SDL_Surface* s : {source, ours, sdls, untouched}) SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Turns, BlendMapped,
                         ::testing::Values(Copy{0, 30.5, 30.5, 255, 128, 40, 255},    // upright, tinted
                                           Copy{90, 30.5, 30.5, 255, 255, 255, 255},  // a quarter turn
                                           Copy{33, 28.3, 31.7, 200, 255, 90, 255},   // turned, tinted
                                           Copy{-137, 50, 20, 255, 255, 255, 140},    // over the clip, translucent
                                           Copy{211, 10, 50, 60, 120, 250, 30}));     // faint, cut by the clip

// A part's tinted copy holds the part's texels modulated by the colour, and one made again after
// many other colours pushed it out (a tint that keeps changing) is as right as the first.
TEST(TintCache, ACopyIsThePartTintedAndStaysRightAfterOthersPushedItOut) {
  SDL_Surface* source = patterned();
  const SDL_Rect from{8, 20, 24, 16};
  auto check = [&](const Texels& t, Uint8 r, Uint8 g, Uint8 b) {
    ASSERT_NE(t.pixels, nullptr);
    EXPECT_TRUE(t.area.x == from.x && t.area.y == from.y && t.area.w == from.w && t.area.h == from.h);
    int wrong = 0;
    for (int y = 0; y < from.h; ++y)
      for (int x = 0; x < from.w; ++x) {
        const std::uint32_t p = static_cast<std::uint32_t*>(source->pixels)[(from.y + y) * 64 + from.x + x];
        const std::uint32_t want = (p & 0xff000000u) | (((p >> 16) & 0xff) * r / 255) << 16 |
                                   (((p >> 8) & 0xff) * g / 255) << 8 | ((p & 0xff) * b / 255);
        if (reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const Uint8*>(t.pixels) + y * t.pitch)[x] != want)
          ++wrong;
      }
    EXPECT_EQ(wrong, 0) << int(r) << " " << int(g) << " " << int(b);
  };
  TintCache cache;
  const int image = 0;
  check(cache.tinted(&image, source, from, 200, 100, 50), 200, 100, 50);
  for (int i = 0; i < 600; ++i) cache.tinted(&image, source, from, static_cast<Uint8>(i), static_cast<Uint8>(i / 3), 9);
  check(cache.tinted(&image, source, from, 200, 100, 50), 200, 100, 50);
  EXPECT_EQ(cache.tinted(&image, source, {100, 100, 4, 4}, 1, 2, 3).pixels, nullptr) << "a part off the image";
  SDL_FreeSurface(source);
}

// x / 255 rounded down: the blends' division.
std::uint32_t over255(std::uint32_t x) { return x / 255; }

// Every source alpha and colour over every destination value, at full and at part opacity, through
// an upright copy (four pixels at a time and the rest one by one): each pixel as the blend's formula
// says, exactly.
TEST(BlendMappedRows, EverySourceOverEveryDestinationIsExactlyTheBlendFormula) {
  // 255 columns (not a multiple of four), the source's alpha along x and its colour along y; every
  // third row wholly clear and every third wholly opaque, as most of a picture is.
  constexpr int kW = 255, kH = 256;
  auto alpha = [](int x, int y) -> std::uint32_t { return y % 3 == 0 ? 0 : y % 3 == 1 ? 255 : static_cast<std::uint32_t>(x + 1); };
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  auto at = [](SDL_Surface* s, int x, int y) -> std::uint32_t& {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
  };
  for (Uint8 opacity : {255, 200, 1}) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t c = static_cast<std::uint32_t>(y), d = static_cast<std::uint32_t>((x * 7 + y * 3) & 0xff);
        at(source, x, y) = (alpha(x, y) << 24) | (c << 16) | ((255 - c) << 8) | (c / 2);
        at(target, x, y) = (d << 24) | ((255 - d) << 16) | (d << 8) | ((d * 5) & 0xff);
      }
    const SDL_Rect from{0, 0, kW, kH};
    const SDL_Point corners[4] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
    const auto map = copyMap(corners, from, false);
    ASSERT_TRUE(map);
    blendMapped(target, {0, 0, kW, kH}, texelsOf(source), from, *map, opacity);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t t = at(source, x, y), d = static_cast<std::uint32_t>((x * 7 + y * 3) & 0xff);
        const std::uint32_t p = (d << 24) | ((255 - d) << 16) | (d << 8) | ((d * 5) & 0xff);
        const std::uint32_t sa = over255((t >> 24) * opacity), inva = 255 - sa;
        std::uint32_t want = (sa + over255(inva * (p >> 24))) << 24;
        for (int shift : {16, 8, 0})
          want |= (over255(((t >> shift) & 0xff) * sa) + over255(inva * ((p >> shift) & 0xff))) << shift;
        if (at(target, x, y) != want && wrong++ < 3)
          ADD_FAILURE() << "opacity " << int(opacity) << " at " << x << ", " << y << ": " << std::hex << at(target, x, y)
                        << " instead of " << want;
      }
    EXPECT_EQ(wrong, 0) << "opacity " << int(opacity);
  }
  SDL_FreeSurface(source);
  SDL_FreeSurface(target);
}

TEST(TintCache, AForgottenPictureIsTintedAfreshWhenAnotherComesAtItsAddress) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(picture, nullptr);
  const SDL_Rect whole{0, 0, 2, 2};
  TintCache tints;
  SDL_FillRect(picture, nullptr, 0xffffffff);
  EXPECT_EQ(tints.tinted(picture, picture, whole, 255, 0, 0).pixels[0], 0xffff0000u);
  // The picture goes and another, black, is made at the same address.
  tints.forget(picture);
  SDL_FillRect(picture, nullptr, 0xff000000);
  EXPECT_EQ(tints.tinted(picture, picture, whole, 255, 0, 0).pixels[0], 0xff000000u);
  SDL_FreeSurface(picture);
}

// An upright copy at full opacity blended as a plain blit: every source alpha and colour over
// every destination value, exactly what SDL's own blit of the same pixels gives.
TEST(BlendMappedRows, APlainCopyIsSdlsPlainBlitExactly) {
  constexpr int kW = 255, kH = 256;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  auto at = [](SDL_Surface* s, int x, int y) -> std::uint32_t& {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
  };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Every third row wholly clear and every third wholly opaque, as most of a picture is.
      const std::uint32_t a = y % 3 == 0 ? 0 : y % 3 == 1 ? 255 : static_cast<std::uint32_t>(x + 1);
      const std::uint32_t c = static_cast<std::uint32_t>(y), d = static_cast<std::uint32_t>((x * 7 + y * 3) & 0xff);
      at(source, x, y) = (a << 24) | (c << 16) | ((255 - c) << 8) | (c / 2);
      at(ours, x, y) = at(sdls, x, y) = (d << 24) | ((255 - d) << 16) | (d << 8) | ((d * 5) & 0xff);
    }
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  ASSERT_EQ(SDL_BlitSurface(source, nullptr, sdls, nullptr), 0);
  const SDL_Rect from{0, 0, kW, kH};
  const SDL_Point corners[4] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
  const auto map = copyMap(corners, from, false);
  ASSERT_TRUE(map);
  blendMapped(ours, {0, 0, kW, kH}, texelsOf(source), from, *map, 255, RowBlend::plainBlit);
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (at(ours, x, y) != at(sdls, x, y) && wrong++ < 3)
        ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << at(ours, x, y) << " instead of " << at(sdls, x, y);
  EXPECT_EQ(wrong, 0);
  SDL_FreeSurface(source);
  SDL_FreeSurface(ours);
  SDL_FreeSurface(sdls);
}

}  // namespace
}  // namespace engine
