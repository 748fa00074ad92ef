#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/display/assets.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/renderer.h"
#include "engine/display/stage.h"

namespace engine {
namespace {

constexpr int kW = 40, kH = 20;

// A 20 x 20 image drawn at (10, 10) and the same file at (30, 10), on a black 40 x 20 surface.
class GrayscaleDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("grayscale_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
  }
  void TearDown() override {
    renderer_.reset();
    assets_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    std::filesystem::remove_all(dir_);
  }
  // Writes a 20 x 20 PNG of one colour.
  void writePng(const std::string& name, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / name).c_str()), 0);
    SDL_FreeSurface(s);
  }
  void draw(Group& root) {
    assets_ = std::make_unique<Assets>(dir_.string(), 1.0);
    renderer_ = std::make_unique<Renderer>(sdl_, *assets_);
    for (const auto& child : root.children()) renderer_->drawObject(*child, Affine{}, 1);
  }
  SDL_Color at(int x, int y) const {
    const Uint32 v = static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
    return {static_cast<Uint8>((v >> 16) & 0xFF), static_cast<Uint8>((v >> 8) & 0xFF), static_cast<Uint8>(v & 0xFF),
            255};
  }
  std::filesystem::path dir_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Renderer> renderer_;
};

std::shared_ptr<Image> place(Group& root, const std::string& path, double x) {
  auto image = std::make_shared<Image>(path, 20, 20);
  image->x = x;
  image->y = 10;
  root.insert(image);
  return image;
}

TEST_F(GrayscaleDraw, GreyImageShowsTheLumaOfItsPixelsAndTheColourCopyStaysInColour) {
  writePng("red.png", 255, 0, 0);
  Group root;
  place(root, "red.png", 10)->setGrayscale(true);
  place(root, "red.png", 30);
  draw(root);
  const SDL_Color grey = at(10, 10), colour = at(30, 10);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_NEAR(grey.r, 76, 1);  // 0.299 of full red
  EXPECT_EQ(colour.r, 255);
  EXPECT_EQ(colour.g, 0);
}

TEST_F(GrayscaleDraw, GreyTintedWhiteImageShowsTheLumaOfItsTint) {
  writePng("white.png", 255, 255, 255);
  Group root;
  auto dot = place(root, "white.png", 10);
  dot->setFillColor(0, 0, 1);
  dot->setGrayscale(true);
  draw(root);
  const SDL_Color grey = at(10, 10);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_NEAR(grey.r, 29, 1);  // 0.114 of full blue
}

}  // namespace
}  // namespace engine
