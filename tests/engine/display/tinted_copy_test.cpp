// A tinted picture drawn at another size than its file's on a software canvas: the canvas blends
// the tinted copy itself, and must give exactly the pixels of SDL's own modulated copy of the same
// stretched picture.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/display/assets.h"
#include "engine/display/image.h"
#include "engine/display/renderer.h"

namespace engine {
namespace {

constexpr int kW = 48, kH = 32;
// The picture's file, 20 x 10, drawn 27 x 13 with its top left corner on pixel (7, 10).
constexpr int kFileW = 20, kFileH = 10;
const SDL_Rect kTo{7, 10, 27, 13};

struct TintCase {
  std::string name;
  float r, g, b;
  double alpha;
};

class TintedCopy : public ::testing::TestWithParam<TintCase> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tinted_copy_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Every texel of its own colour and opacity (none wholly clear: the decoder recolours those).
    std::mt19937 random(7);
    SDL_Surface* file = SDL_CreateRGBSurfaceWithFormat(0, kFileW, kFileH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < kFileW * kFileH; ++i)
      static_cast<std::uint32_t*>(file->pixels)[i] = (random() & 0x00ffffffu) | ((1 + random() % 255) << 24);
    ASSERT_EQ(IMG_SavePNG(file, (dir_ / "part.png").c_str()), 0);
    SDL_FreeSurface(file);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A canvas holding the same busy background in every test.
  static SDL_Surface* background() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    std::mt19937 random(11);
    for (int i = 0; i < kW * kH; ++i) static_cast<std::uint32_t*>(s->pixels)[i] = random();
    return s;
  }

  std::filesystem::path dir_;
};

TEST_P(TintedCopy, IsSdlsOwnModulatedCopyPixelForPixel) {
  const TintCase& c = GetParam();
  // Ours: the picture drawn by the renderer on a canvas it blends into.
  SDL_Surface* ours = background();
  SDL_Renderer* oursSdl = SDL_CreateSoftwareRenderer(ours);
  ASSERT_NE(oursSdl, nullptr);
  {
    Assets assets(dir_.string(), 1.0);
    Renderer renderer(oursSdl, assets, [ours] { return ours; });
    Image picture("part.png", kTo.w, kTo.h);
    picture.x = kTo.x + kTo.w / 2.0;
    picture.y = kTo.y + kTo.h / 2.0;
    picture.setFillColor(c.r, c.g, c.b);
    renderer.drawObject(picture, Affine{}, c.alpha);
    SDL_RenderFlush(oursSdl);
  }
  // SDL's: the file stretched as the renderer stretches it, then copied with SDL's modulation.
  SDL_Surface* sdls = background();
  SDL_Renderer* sdlsSdl = SDL_CreateSoftwareRenderer(sdls);
  ASSERT_NE(sdlsSdl, nullptr);
  SDL_Surface* loaded = IMG_Load((dir_ / "part.png").c_str());
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* source = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* stretched = SDL_CreateRGBSurfaceWithFormat(0, kTo.w, kTo.h, 32, SDL_PIXELFORMAT_ARGB8888);
  const SDL_Rect whole{0, 0, kFileW, kFileH};
  ASSERT_EQ(SDL_SoftStretchLinear(source, &whole, stretched, nullptr), 0);
  SDL_Texture* copy = SDL_CreateTextureFromSurface(sdlsSdl, stretched);
  ASSERT_NE(copy, nullptr);
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  auto channel = [](double v) { return static_cast<Uint8>(std::lround(v * 255)); };
  SDL_SetTextureColorMod(copy, channel(c.r), channel(c.g), channel(c.b));
  SDL_SetTextureAlphaMod(copy, channel(c.alpha));
  SDL_RenderCopy(sdlsSdl, copy, nullptr, &kTo);
  SDL_RenderFlush(sdlsSdl);

  int differing = 0;
  for (int i = 0; i < kW * kH; ++i)
    if (static_cast<const std::uint32_t*>(ours->pixels)[i] != static_cast<const std::uint32_t*>(sdls->pixels)[i])
      ++differing;
  EXPECT_EQ(differing, 0);

  SDL_DestroyTexture(copy);
  SDL_FreeSurface(stretched);
  SDL_FreeSurface(source);
  SDL_FreeSurface(loaded);
  SDL_DestroyRenderer(sdlsSdl);
  SDL_FreeSurface(sdls);
  SDL_DestroyRenderer(oursSdl);
  SDL_FreeSurface(ours);
}

INSTANTIATE_TEST_SUITE_P(Cases, TintedCopy,
                         ::testing::Values(TintCase{"untinted", 1, 1, 1, 1},
                                           TintCase{"untinted_translucent", 1, 1, 1, 0.6},
                                           TintCase{"tinted", 0.2f, 0.6f, 1, 1},
                                           TintCase{"tinted_translucent", 0.2f, 0.6f, 1, 0.6},
                                           TintCase{"black", 0, 0, 0, 1}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
