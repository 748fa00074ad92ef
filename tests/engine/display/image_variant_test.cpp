#include "engine/display/image_variant.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace engine {
namespace {

TEST(ChooseVariant, TheSmallestFileThatCoversTheDrawnPixelsUpToTheDisplaysOwn) {
  const VariantFiles all{true, true, true};
  struct Case {
    double needed;  // drawn pixels per 1x file pixel
    double scale;
    VariantFiles files;
    int factor;
  };
  const Case cases[] = {
      // A 250 px badge drawn at 60 on a scale-2 display needs 120 px: the 1x file serves.
      {60.0 / 250 * 2, 2, all, 1},
      // The same badge at 250 x 250 needs 500 px: the @2x.
      {2, 2, all, 2},
      // At scale 1.5 it needs 375 px, which the @2x covers.
      {1.5, 1.5, all, 2},
      // At scale 3, 750 px: the @4x.
      {3, 3, all, 4},
      // A picture drawn at its own size on a scale-1 display.
      {1, 1, all, 1},
      // Drawn larger than the display's variant covers: no more than the display's own variant.
      {4, 2, all, 2},
      {8, 3, all, 4},
      {2, 1.4, all, 1},
      // A pixel short of exact still counts as covering.
      {1.009, 2, all, 1},
      {1.02, 2, all, 2},
      // Missing variants: the next existing one up, else the largest below, else whatever exists.
      {1.8, 2, {true, false, true}, 1},
      {0.5, 2, {false, true, true}, 2},
      {3, 4, {true, true, false}, 2},
      {1, 1, {false, false, true}, 4},
      {1, 2, {}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseVariant(c.needed, c.scale, c.files), c.factor)
        << "needed " << c.needed << " scale " << c.scale << " files " << c.files.x1 << c.files.x2 << c.files.x4;
}

class HeaderSize : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("engine_header_test_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file(const char* name) const { return (dir / name).string(); }
  SDL_Surface* surface(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888); }
  void writeBytes(const char* name, const std::string& bytes) { std::ofstream(file(name), std::ios::binary) << bytes; }
};

TEST_F(HeaderSize, ReadsPngAndJpegWithoutDecoding) {
  SDL_Surface* s = surface(123, 45);
  ASSERT_EQ(IMG_SavePNG(s, file("a.png").c_str()), 0);
  ASSERT_EQ(IMG_SaveJPG(s, file("a.jpg").c_str(), 90), 0);
  SDL_FreeSurface(s);
  for (const char* name : {"a.png", "a.jpg"}) {
    const auto size = readImageHeaderSize(file(name));
    ASSERT_TRUE(size) << name;
    EXPECT_EQ(size->width, 123) << name;
    EXPECT_EQ(size->height, 45) << name;
  }
}

TEST_F(HeaderSize, RefusesWhatIsNotAWholeHeader) {
  SDL_Surface* s = surface(10, 10);
  IMG_SavePNG(s, file("whole.png").c_str());
  SDL_FreeSurface(s);
  std::ifstream in(file("whole.png"), std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string zeroWidth = png;
  zeroWidth.replace(16, 4, std::string(4, '\0'));
  writeBytes("short.png", png.substr(0, 20));
  writeBytes("zero.png", zeroWidth);
  writeBytes("text.png", "not a picture at all, just some words");
  writeBytes("jpeg_no_frame.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8));
  writeBytes("empty.png", "");
  for (const char* name : {"short.png", "zero.png", "text.png", "jpeg_no_frame.jpg", "empty.png", "absent.png"})
    EXPECT_FALSE(readImageHeaderSize(file(name))) << name;
}

}  // namespace
}  // namespace engine
