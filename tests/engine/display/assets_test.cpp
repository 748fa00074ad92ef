#include "engine/display/assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"

#include <string>
#include <unistd.h>

namespace {
// ctest runs the cases of one binary at once: each gets a directory of its own.
std::string uniqueTestDirName(const char* base) {
  return std::string(base) + "_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}
}  // namespace

namespace engine {
namespace {

namespace fs = std::filesystem;

class AssetsTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / uniqueTestDirName("engine_assets_test");
  void SetUp() override {
    fs::remove_all(dir);
    write("images/a.png", 30, 20);
    write("images/a@2x.png", 60, 40);
    write("images/only1x.png", 10, 10);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& rel, int w, int h) {
    fs::create_directories((dir / rel).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    IMG_SavePNG(s, (dir / rel).c_str());
    SDL_FreeSurface(s);
  }
};

TEST_F(AssetsTest, PicksTheVariantForTheScaleAndReportsTheOneXSize) {
  struct Case {
    double scale;
    const char* path;
    int decodedWidth;
  };
  for (const Case c : {Case{1, "images/a.png", 30}, Case{2, "images/a.png", 60}, Case{4, "images/a.png", 30},
                       Case{2, "images/only1x.png", 10}}) {
    Assets assets(dir.string(), c.scale);
    ASSERT_NE(assets.image(c.path), nullptr) << c.path;
    EXPECT_EQ(assets.image(c.path)->w, c.decodedWidth) << c.scale << " " << c.path;
    const auto size = assets.imageSize(c.path);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->width, c.path == std::string("images/a.png") ? 30 : 10) << c.scale;
  }
}

TEST_F(AssetsTest, AMissingFileLogsOnceAndAnImageTakesItsOwnSize) {
  Assets assets(dir.string(), 2);
  LogCapture capture;
  EXPECT_EQ(assets.image("images/none.png"), nullptr);
  EXPECT_EQ(assets.image("images/none.png"), nullptr);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"image not found: images/none.png"});

  Stage stage({320, 568}, &assets);
  auto natural = make<Image>(stage, "images/a.png");
  EXPECT_DOUBLE_EQ(natural->width(), 30);
  EXPECT_DOUBLE_EQ(natural->height(), 20);
  auto given = make<Image>(stage, "images/a.png", 360, 570);
  EXPECT_DOUBLE_EQ(given->width(), 360);
}

TEST_F(AssetsTest, ReleasedPixelsKeepTheSizeAndDecodeAgainWhenAskedFor) {
  Assets assets(dir.string(), 2);
  ASSERT_TRUE(assets.preload("images/a.png"));
  assets.release("images/a.png");
  EXPECT_DOUBLE_EQ(assets.imageSize("images/a.png")->width, 30);
  EXPECT_DOUBLE_EQ(assets.factorOf("images/a.png"), 2);
  ASSERT_NE(assets.image("images/a.png"), nullptr);
  EXPECT_EQ(assets.image("images/a.png")->w, 60);
}

TEST_F(AssetsTest, TextsAreMeasuredAndWrapped) {
  Assets assets(dir.string(), 2);
  ASSERT_FALSE(assets.fontFile("DejaVu Sans").empty());
  Stage stage({320, 568}, &assets);
  auto one = make<Text>(stage, "Quobs quobs quobs quobs", 160, 100, "DejaVu Sans", 16);
  auto wrapped = make<Text>(stage, "Quobs quobs quobs quobs", 160, 100, "DejaVu Sans", 16, 80);
  auto lines = make<Text>(stage, "Quobs\nquobs", 160, 100, "DejaVu Sans", 16);
  EXPECT_GT(one->width(), 80);
  EXPECT_DOUBLE_EQ(wrapped->width(), 80);
  EXPECT_GT(wrapped->height(), 2.5 * one->height());  // four lines of about one line's height
  EXPECT_GT(lines->height(), 1.8 * one->height());
  const double before = one->width();
  one->setText("Q");
  EXPECT_LT(one->width(), before / 5);
  // A text not yet on a stage measures nothing rather than guessing.
  Text alone("Quobs", 0, 0, "DejaVu Sans", 16);
  EXPECT_DOUBLE_EQ(alone.width(), 0);
}

}  // namespace
}  // namespace engine
