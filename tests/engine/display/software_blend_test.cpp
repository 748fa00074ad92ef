// Our own translucent fill against SDL's blended fill, over a surface of every kind of pixel.

#include "engine/display/software_blend.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
