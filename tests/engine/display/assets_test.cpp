#include "engine/display/assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "support/unique_test_dir.h"

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/display/image.h"
#include "engine/display/renderer.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"

#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

class AssetsTest : public ::testing::Test {
 protected:
  fs::path dir = test_support::uniqueTestDir("engine_assets_test");
  void SetUp() override {
    fs::remove_all(dir);
    write("images/a.png", 30, 20);
    write("images/a@2x.png", 60, 40);
    write("images/only1x.png", 10, 10);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& rel, int w, int h, Uint32 argb = 0) {
    fs::create_directories((dir / rel).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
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
  // At scale 4 without an @4x, the @2x is the nearest to what the display needs.
  for (const Case c : {Case{1, "images/a.png", 30}, Case{2, "images/a.png", 60}, Case{4, "images/a.png", 60},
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
  ASSERT_NE(assets.image("images/a.png", 2), nullptr);
  assets.release("images/a.png", 2);
  EXPECT_FALSE(assets.isDecoded("images/a.png", 2));
  EXPECT_DOUBLE_EQ(assets.imageSize("images/a.png")->width, 30);
  EXPECT_EQ(assets.variantFor("images/a.png"), 2);
  ASSERT_NE(assets.image("images/a.png", 2), nullptr);
  EXPECT_EQ(assets.image("images/a.png", 2)->w, 60);
}

TEST_F(AssetsTest, TheVariantFollowsTheDrawnSize) {
  write("images/badge.png", 250, 250);
  write("images/badge@2x.png", 500, 500);
  write("images/badge@4x.png", 1000, 1000);
  struct Case {
    double scale, drawn;
    int factor, decodedWidth;
  };
  // A badge shown in a list at 60 and on its detail screen at 250.
  for (const Case c : {Case{2, 60, 1, 250}, Case{2, 250, 2, 500}, Case{1, 250, 1, 250}, Case{3, 60, 1, 250},
                       Case{3, 250, 4, 1000}, Case{4, 125, 2, 500}}) {
    Assets assets(dir.string(), c.scale);
    const int factor = assets.variantForSize("images/badge.png", c.drawn, c.drawn);
    EXPECT_EQ(factor, c.factor) << "scale " << c.scale << " drawn " << c.drawn;
    ASSERT_NE(assets.image("images/badge.png", factor), nullptr);
    EXPECT_EQ(assets.image("images/badge.png", factor)->w, c.decodedWidth);
  }
  Assets assets(dir.string(), 2);
  // A variant that does not exist is not invented.
  EXPECT_EQ(assets.image("images/only1x.png", 2), nullptr);
  EXPECT_EQ(assets.variantForSize("images/only1x.png", 100, 100), 1);
  EXPECT_EQ(assets.variantForSize("images/none.png", 10, 10), 0);
  // A directory under an image's name is not its file.
  fs::create_directories(dir / "images/folder.png");
  LogCapture capture;
  EXPECT_FALSE(assets.imageSize("images/folder.png"));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"image not found: images/folder.png"});
}

TEST_F(AssetsTest, APreloadHoldsTheFileCompressedAndItsFirstDecodeReadsNoFile) {
  write("images/badge.png", 250, 250);
  write("images/badge@2x.png", 500, 500);
  Assets assets(dir.string(), 2);
  ASSERT_TRUE(assets.preload("images/badge.png", 60, 60));
  EXPECT_EQ(assets.heldBytes(), fs::file_size(dir / "images/badge.png"));
  EXPECT_FALSE(assets.isDecoded("images/badge.png", 1));
  // Preloading the same file again, as two catalogue rows may, reads nothing more.
  ASSERT_TRUE(assets.preload("images/badge.png", 60, 60));
  EXPECT_EQ(assets.heldBytes(), fs::file_size(dir / "images/badge.png"));

  fs::remove_all(dir / "images");
  SDL_Surface* pixels = assets.image("images/badge.png", 1);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->w, 250);
  assets.release("images/badge.png", 1);
  EXPECT_EQ(assets.heldBytes(), 0u);
  EXPECT_FALSE(assets.preload("images/none.png", 60, 60));
}

TEST_F(AssetsTest, AFirstDrawOfAPreloadedImageReadsNoFileAndLeavesOneCopy) {
  write("images/red.png", 50, 50, 0xFFFF0000);
  write("images/red@2x.png", 100, 100, 0xFFFF0000);
  Assets assets(dir.string(), 2);
  Stage stage({100, 100}, &assets);
  auto image = make<Image>(stage, "images/red.png", 10, 10);
  image->x = image->y = 50;
  ASSERT_TRUE(assets.preload("images/red.png", 10, 10));
  fs::remove_all(dir / "images");

  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(sdl, nullptr);
  {
    Renderer renderer(sdl, assets);
    renderer.drawStage(stage, letterboxFor({100, 100}, 200, 200));
    SDL_RenderFlush(sdl);
    const Uint32 centre = static_cast<const Uint32*>(target->pixels)[100 * (target->pitch / 4) + 100];
    EXPECT_EQ(centre & 0x00FFFFFF, 0xFF0000u) << std::hex << centre;
    // The texture holds the pixels; neither the decoded copy nor the file's bytes stay behind.
    EXPECT_EQ(renderer.textureCount(), 1u);
    EXPECT_FALSE(assets.isDecoded("images/red.png", 1));
    EXPECT_EQ(assets.heldBytes(), 0u);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}

// A browser fetches some files after the first screen: until the page says they have arrived, a
// missing image stays missing (it is looked for once); after forgetMissing() it is looked for again,
// and the renderer draws it without being told.
TEST_F(AssetsTest, AnImageThatArrivesIsDrawnOnceMissingFilesAreForgotten) {
  Assets assets(dir.string(), 1);
  Stage stage({100, 100}, &assets);
  auto image = make<Image>(stage, "images/late.png", 20, 20);
  image->x = image->y = 50;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(sdl, nullptr);
  auto centre = [&] {
    SDL_RenderFlush(sdl);
    return static_cast<const Uint32*>(target->pixels)[50 * (target->pitch / 4) + 50] & 0x00FFFFFF;
  };
  {
    LogCapture quiet;
    Renderer renderer(sdl, assets);
    stage.background = {0, 0, 1, 1};
    renderer.drawStage(stage, letterboxFor({100, 100}, 100, 100));
    EXPECT_EQ(centre(), 0x0000FFu);

    write("images/late.png", 20, 20, 0xFFFF0000);
    renderer.drawStage(stage, letterboxFor({100, 100}, 100, 100), Redraw::Full);
    EXPECT_EQ(centre(), 0x0000FFu) << "a missing file is looked for once";
    EXPECT_FALSE(assets.imageSize("images/late.png"));

    assets.forgetMissing();
    EXPECT_TRUE(assets.imageSize("images/late.png"));
    EXPECT_TRUE(renderer.drawStage(stage, letterboxFor({100, 100}, 100, 100)));
    EXPECT_EQ(centre(), 0xFF0000u);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}

TEST_F(AssetsTest, ACorruptFileIsLoggedOnceAndDrawsNothing) {
  fs::create_directories(dir / "images");
  std::ofstream(dir / "images/bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\n but nothing after the signature";
  // A good header over a broken body: the size is known, the decode fails.
  std::ifstream good(dir / "images/only1x.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "images/cut.png", std::ios::binary) << bytes.substr(0, 40);
  Assets assets(dir.string(), 2);
  LogCapture capture;
  EXPECT_FALSE(assets.imageSize("images/bad.png"));
  EXPECT_EQ(assets.image("images/bad.png"), nullptr);
  EXPECT_FALSE(assets.preload("images/bad.png"));
  ASSERT_TRUE(assets.imageSize("images/cut.png"));
  EXPECT_EQ(assets.image("images/cut.png", 1), nullptr);
  EXPECT_EQ(assets.image("images/cut.png", 1), nullptr);
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].rfind("image unreadable: images/bad.png", 0), 0u) << capture.lines()[0];
  EXPECT_EQ(capture.lines()[1].rfind("image unreadable: images/cut.png", 0), 0u) << capture.lines()[1];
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

// A whole frame writes no text that waits wholly off the screen (a panel yet to slide in): it is
// written in the frame it first shows.
TEST_F(AssetsTest, AWholeFrameWritesNoTextThatLiesOffTheScreen) {
  Assets assets(dir.string(), 1);
  ASSERT_FALSE(assets.fontFile("DejaVu Sans").empty());
  Stage stage({100, 100}, &assets);
  auto text = make<Text>(stage, "Share", 250, 50, "DejaVu Sans", 16);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(sdl, nullptr);
  {
    Renderer renderer(sdl, assets);
    renderer.drawStage(stage, letterboxFor({100, 100}, 100, 100), Redraw::Full);
    EXPECT_EQ(renderer.made().texts, 0u);
    text->x = 50;
    renderer.drawStage(stage, letterboxFor({100, 100}, 100, 100), Redraw::Full);
    EXPECT_EQ(renderer.made().texts, 1u);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace engine
