#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/assets.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/renderer.h"

namespace engine {
namespace {

// An 8 x 8 PNG as most art is saved: a white 4 x 4 square in the middle, the pixels around it
// transparent black. Drawn three times its size (as on a phone's screen) onto a 24 x 24 canvas.
class ScaledImageEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("transparent_edges_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(art, nullptr, SDL_MapRGBA(art->format, 0, 0, 0, 0));
    const SDL_Rect square{2, 2, 4, 4};
    SDL_FillRect(art, &square, SDL_MapRGBA(art->format, 255, 255, 255, 255));
    ASSERT_EQ(IMG_SavePNG(art, (dir_ / "square.png").c_str()), 0);
    SDL_FreeSurface(art);
    canvas_ = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(canvas_);
    ASSERT_NE(sdl_, nullptr);
  }
  void TearDown() override {
    renderer_.reset();
    assets_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (canvas_) SDL_FreeSurface(canvas_);
    std::filesystem::remove_all(dir_);
  }
  void drawOn(Uint8 background) {
    SDL_SetRenderDrawColor(sdl_, background, background, background, 255);
    SDL_RenderClear(sdl_);
    Group root;
    auto image = std::make_shared<Image>("square.png", kSize, kSize);
    image->x = image->y = kSize / 2.0;
    root.insert(image);
    assets_ = std::make_unique<Assets>(dir_.string(), 1.0);
    renderer_ = std::make_unique<Renderer>(sdl_, *assets_);
    for (const auto& child : root.children()) renderer_->drawObject(*child, Affine{}, 1);
  }
  // The darkest and the lightest channel of the pixel at (x, y).
  std::pair<int, int> range(int x, int y) const {
    const Uint32 v = static_cast<const Uint32*>(canvas_->pixels)[y * (canvas_->pitch / 4) + x];
    const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    return {std::min({r, g, b}), std::max({r, g, b})};
  }
  static constexpr int kSize = 24;
  std::filesystem::path dir_;
  SDL_Surface* canvas_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(ScaledImageEdges, OnItsOwnColourTheImageHasNoDarkRim) {
  drawOn(255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) EXPECT_GE(range(x, y).first, 250) << "at " << x << ", " << y;
}

TEST_F(ScaledImageEdges, ItsTransparentPixelsStayTransparent) {
  drawOn(0);
  // Beyond the smoothing's reach of the square (source pixels 1 to 6), the background shows.
  for (int i = 0; i < kSize; ++i) {
    for (int edge : {0, 1, kSize - 2, kSize - 1}) {
      EXPECT_EQ(range(i, edge).second, 0) << "at " << i << ", " << edge;
      EXPECT_EQ(range(edge, i).second, 0) << "at " << edge << ", " << i;
    }
  }
  EXPECT_EQ(range(kSize / 2, kSize / 2).first, 255);
}

}  // namespace
}  // namespace engine
