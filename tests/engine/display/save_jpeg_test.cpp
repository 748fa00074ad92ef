/*
 * Saves display objects with Renderer::saveJpeg, reads the files back through SDL_image, and
 * checks the pixel size and one pixel's colour. Each JpegCase builds its object into the fixture's
 * stage; the parameterised test then saves, decodes and compares it. The fixture draws through
 * SDL's software renderer onto a memory surface, so no window is needed. A separate test passes
 * objects and a path that cannot be saved and expects false.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "support/unique_test_dir.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/display/assets.h"
#include "engine/display/clip_group.h"
#include "engine/display/renderer.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

// JPEG is lossy: a flat colour comes back within a few levels.
bool near(Rgb a, Rgb b, int tolerance = 12) {
  // Each channel is held to the tolerance by itself: at 12, an expected 128 accepts 116 to 140.
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

struct JpegCase {
  const char* name;
  // Builds the object to save into the stage; returns it.
  std::function<std::shared_ptr<DisplayObject>(Stage&)> build;
  int width, height;  // pixels, at 2 pixels a unit
  int px, py;         // a pixel to check
  Rgb colour;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const JpegCase& c, std::ostream* out) { *out << c.name; }

std::shared_ptr<Rect> rect(Group& parent, double x, double y, double w, double h, Color c) {
  auto r = make<Rect>(parent, x, y, w, h);
  r->setFillColor(c);
  return r;
}

const JpegCase kCases[] = {
    {"a rectangle", [](Stage& s) { return rect(s, 100, 100, 60, 40, {1, 0, 0, 1}); }, 120, 80, 60, 40, {255, 0, 0}},
    {"a group of two, right half blue",
     [](Stage& s) {
       // The children are 40 wide and centred at -20 and 20, so the group spans 80 units, or 160
       // pixels. Pixel 140 lies 30 units right of the group's centre, inside the blue child.
       auto g = Group::create(&s);
       g->x = 100;
       g->y = 100;
       rect(*g, -20, 0, 40, 40, {0, 1, 0, 1});
       rect(*g, 20, 0, 40, 40, {0, 0, 1, 1});
       return g;
     },
     160, 80, 140, 40, {0, 0, 255}},
    {"translucent over white",
     [](Stage& s) { return rect(s, 100, 100, 20, 20, {1, 0, 0, 0.5f}); }, 40, 40, 20, 20, {255, 128, 128}},
    {"scaled twice",
     [](Stage& s) {
       auto r = rect(s, 100, 100, 20, 10, {0, 0, 1, 1});
       r->xScale = r->yScale = 2;
       return r;
     },
     80, 40, 40, 20, {0, 0, 255}},
    {"cut by its clip box",
     [](Stage& s) {
       // The 200 x 200 child is far larger than the 40 x 40 clip box; the file must take the box's
       // size, 80 x 80 pixels.
       auto clip = ClipGroup::create(&s, 100, 100, 40, 40);
       rect(*clip, 0, 0, 200, 200, {0, 1, 0, 1});
       return clip;
     },
     80, 80, 40, 40, {0, 255, 0}},
    {"inside a moved parent, off the screen's left edge",
     [](Stage& s) {
       auto g = Group::create(&s);
       // The child's centre lands at stage x -50 and it spans -65 to -35, wholly off screen, yet
       // all 60 pixels of its width are expected.
       g->x = -100;
       return rect(*g, 50, 100, 30, 30, {1, 0, 0, 1});
     },
     60, 60, 30, 30, {255, 0, 0}},
};

class SaveJpeg : public ::testing::TestWithParam<JpegCase> {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    // A failed assertion leaves SetUp at once, but GoogleTest still runs TearDown, hence the null
    // checks there.
    ASSERT_NE(surface_, nullptr);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(sdl_, nullptr);
    assets_ = std::make_unique<Assets>("/nonexistent", 2.0);
    renderer_ = std::make_unique<Renderer>(sdl_, *assets_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Teardown runs in reverse order of creation: our renderer was built on sdl_, and sdl_ draws
    // into surface_.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    fs::remove_all(dir_);
  }
  fs::path dir_ = test_support::uniqueTestDir("engine_save_jpeg_test");
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Renderer> renderer_;
  // 320 x 480 units against the 640 x 960 surface give the 2 pixels a unit that the expected sizes
  // rely on.
  Stage stage_{{320, 480}, nullptr};
};

TEST_P(SaveJpeg, TheFileDecodesAtTheObjectsSizeWithItsColours) {
  const auto& c = GetParam();
  auto object = c.build(stage_);
  const fs::path file = dir_ / "share.jpg";
  ASSERT_TRUE(renderer_->saveJpeg(*object, file.string()));

  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // The decoder may return another pixel layout; the 32-bit read and the shifts below need
  // ARGB8888.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->w, c.width);
  EXPECT_EQ(rgb->h, c.height);
  // The size checks above do not stop the test, so this keeps a too small image from being read
  // out of bounds.
  if (c.px < rgb->w && c.py < rgb->h) {
    const Uint32 v = static_cast<const Uint32*>(rgb->pixels)[c.py * (rgb->pitch / 4) + c.px];
    const Rgb got{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
    EXPECT_TRUE(near(got, c.colour)) << "pixel " << c.px << ", " << c.py << " is " << got.r << " " << got.g << " "
                                     << got.b;
  }
  SDL_FreeSurface(rgb);
}

INSTANTIATE_TEST_SUITE_P(Objects, SaveJpeg, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  // GoogleTest accepts only letters, digits and underscores in these names, so spaces, commas and
  // apostrophes are replaced. Names must still differ afterwards.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(SaveJpeg, FailuresReportFalseAndWriteNothing) {
  auto empty = Group::create(&stage_);
  EXPECT_FALSE(renderer_->saveJpeg(*empty, (dir_ / "empty.jpg").string())) << "nothing to draw";
  EXPECT_FALSE(fs::exists(dir_ / "empty.jpg"));

  // At 2 pixels a unit this would be 10000 pixels wide.
  auto huge = rect(stage_, 0, 0, 5000, 10, {1, 0, 0, 1});
  EXPECT_FALSE(renderer_->saveJpeg(*huge, (dir_ / "huge.jpg").string())) << "larger than any share image";
  EXPECT_FALSE(fs::exists(dir_ / "huge.jpg"));

  auto fine = rect(stage_, 100, 100, 10, 10, {1, 0, 0, 1});
  EXPECT_FALSE(renderer_->saveJpeg(*fine, (dir_ / "no/such/dir/x.jpg").string()));
}

}  // namespace
}  // namespace engine
