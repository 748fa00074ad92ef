// The game's own blends into a software canvas (a translucent fill, a tinted copy, a turned copy,
// translucent copies at their size and scaled) against SDL's own drawing on a surface of the same
// kind: on an off-screen ARGB8888 canvas, on the XRGB8888 surface of an X11 window, and on surfaces
// the blends do not take, which SDL then draws.
// Nothing the game draws may be lost on the way to the window.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/assets.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/renderer.h"
#include "engine/display/shapes.h"

namespace engine {
namespace {

constexpr int kW = 160, kH = 48;

struct Format {
  const char* name;
  Uint32 format;
};

class CanvasFormat : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("canvas_format_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // A 16 x 16 picture of many colours and opacities.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        static_cast<Uint32*>(s->pixels)[y * 16 + x] = (static_cast<Uint32>(255 - x * 6) << 24) |
                                                      (static_cast<Uint32>(x * 16) << 16) |
                                                      (static_cast<Uint32>(y * 16) << 8) | 0x10u;
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / "pattern.png").c_str()), 0);
    SDL_FreeSurface(s);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The three cases side by side, over a grey ground, on a surface of format, read back as ARGB8888:
  // through the canvas (our own blends wherever they take the surface) or with SDL's drawing alone.
  std::vector<Uint32> draw(Uint32 format, bool canvas) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, SDL_BITSPERPIXEL(format), format);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::vector<Uint32> px(kW * kH);
    {
      Assets assets(dir_.string(), 1.0);
      std::function<SDL_Surface*()> target;
      if (canvas) target = [surface] { return surface; };
      Renderer renderer(sdl, assets, target);
      SDL_SetRenderDrawColor(sdl, 120, 130, 140, 255);
      SDL_RenderClear(sdl);
      Group root;
      auto fill = std::make_shared<Rect>(16, 24, 28, 40);
      fill->setFillColor({0.9f, 0.2f, 0.1f, 0.5f});
      root.insert(fill);
      auto tinted = std::make_shared<Image>("pattern.png", 16, 16);
      tinted->x = 48, tinted->y = 24;
      tinted->setFillColor({1, 0.5f, 0.25f, 1});
      root.insert(tinted);
      auto turned = std::make_shared<Image>("pattern.png", 24, 24);
      turned->x = 76, turned->y = 24, turned->rotation = 30;
      root.insert(turned);
      for (const auto& child : root.children()) renderer.drawObject(*child, Affine{}, 1);
      // Untinted but translucent, as a fading picture, at its own size and scaled.
      auto faded = std::make_shared<Image>("pattern.png", 16, 16);
      faded->x = 104, faded->y = 24;
      renderer.drawObject(*faded, Affine{}, 0.6);
      auto fadedScaled = std::make_shared<Image>("pattern.png", 24, 24);
      fadedScaled->x = 136, fadedScaled->y = 24;
      renderer.drawObject(*fadedScaled, Affine{}, 0.6);
      SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return px;
  }

  std::filesystem::path dir_;
};

// The largest channel difference of two colours (alpha left out: a window shows none).
int difference(Uint32 p, Uint32 q) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff)));
  return most;
}

TEST_P(CanvasFormat, OurBlendsDrawWhatSdlDrawsOnTheSameSurface) {
  const Format f = GetParam();
  const std::vector<Uint32> ours = draw(f.format, true), sdls = draw(f.format, false);
  // Each case left a mark on the ground, in both drawings.
  const Uint32 ground = sdls[0];
  for (int x : {16, 48, 76, 104, 136}) {
    EXPECT_GT(difference(ours[24 * kW + x], ground), 20) << f.name << ": nothing drawn at x " << x;
    EXPECT_GT(difference(sdls[24 * kW + x], ground), 20) << f.name << ": SDL drew nothing at x " << x;
  }
  // Within a step of the blends' rounding, but for the turned copy's rim, where a pixel centre on a
  // source pixel's edge may take its neighbour.
  int apart = 0;
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (difference(ours[i], sdls[i]) > 1) ++apart;
  EXPECT_LE(apart, 12) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, CanvasFormat,
                         ::testing::Values(Format{"ARGB8888", SDL_PIXELFORMAT_ARGB8888},
                                           Format{"XRGB8888", SDL_PIXELFORMAT_XRGB8888},
                                           Format{"ABGR8888", SDL_PIXELFORMAT_ABGR8888},
                                           Format{"RGB565", SDL_PIXELFORMAT_RGB565}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
