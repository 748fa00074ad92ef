// The piece sheet: frame numbering by name, and the frame rectangles against the real image.

#include "game/scripts/dotSheet.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "gws/image_size.h"

namespace quobs {
namespace {

TEST(DotSheetFrames, NamesGiveTheirNumber) {
  struct Case {
    const char* name;
    std::optional<int> frame;
  };
  const Case cases[] = {
      {"hat_red", 12}, {"mecha", 13}, {"bg_hat_blue", 1}, {"dot", 6}, {"dot_bg", 7},
      {"hat_bomba", 9}, {"bg_hat_bomba", 2},
      // Names outside the table give no frame: near misses, case and the empty name.
      {"hat_purple", std::nullopt}, {"HAT_RED", std::nullopt}, {"hat_red ", std::nullopt},
      {"bg_hat", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getFrameIndex(c.name), c.frame) << '"' << c.name << '"';
  }
}

TEST(DotSheetFrames, NumberingFollowsTheAlphabeticalOrderOfTheNames) {
  const SheetOptions sheet = getSheet();
  ASSERT_EQ(sheet.frames.size(), 13u);
  for (size_t k = 0; k < sheet.frames.size(); ++k) {
    EXPECT_EQ(getFrameIndex(sheet.frames[k].name), static_cast<int>(k) + 1);
    if (k > 0) {
      EXPECT_LT(sheet.frames[k - 1].name, sheet.frames[k].name);
    }
  }
}

TEST(DotSheetFrames, FramesLieInsideTheContentAndNeverOverlap) {
  const SheetOptions sheet = getSheet();
  EXPECT_EQ(sheet.sheetContentWidth, 135);
  EXPECT_EQ(sheet.sheetContentHeight, 135);
  for (size_t a = 0; a < sheet.frames.size(); ++a) {
    const SheetFrame& f = sheet.frames[a];
    EXPECT_GE(f.x, 0) << f.name;
    EXPECT_GE(f.y, 0) << f.name;
    EXPECT_LE(f.x + f.width, sheet.sheetContentWidth) << f.name;
    EXPECT_LE(f.y + f.height, sheet.sheetContentHeight) << f.name;
    for (size_t b = a + 1; b < sheet.frames.size(); ++b) {
      const SheetFrame& g = sheet.frames[b];
      const bool apart = f.x + f.width <= g.x || g.x + g.width <= f.x || f.y + f.height <= g.y ||
                         g.y + g.height <= f.y;
      EXPECT_TRUE(apart) << f.name << " overlaps " << g.name;
    }
  }
}

// The generated sheet at each scale: its size is the content size times the scale, every frame
// holds some drawing, and nothing is drawn outside the frames (a sampled frame never picks up a
// neighbour's pixels).
class DotSheetImage : public ::testing::TestWithParam<int> {};

TEST_P(DotSheetImage, FramesCoverExactlyTheDrawing) {
  const int scale = GetParam();
  const std::string path =
      std::string(QUOBS_RESOURCE_DIR) + "/" + test::variantPath(std::string(kDotSheetPath), scale);
  const SheetOptions sheet = getSheet();
  ASSERT_EQ(test::imagePixelSize(path),
            (test::PixelSize{sheet.sheetContentWidth * scale, sheet.sheetContentHeight * scale}));

  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << path;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  auto alpha = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] >> 24;
  };

  std::vector<int> owner(static_cast<size_t>(width) * height, -1);
  for (size_t k = 0; k < sheet.frames.size(); ++k) {
    const SheetFrame& f = sheet.frames[k];
    int opaque = 0;
    for (int y = f.y * scale; y < (f.y + f.height) * scale; ++y) {
      for (int x = f.x * scale; x < (f.x + f.width) * scale; ++x) {
        owner[static_cast<size_t>(y) * width + x] = static_cast<int>(k);
        opaque += alpha(x, y) > 128;
      }
    }
    // At least a tenth of the frame is drawn: an empty or misplaced frame fails.
    EXPECT_GT(opaque, f.width * f.height * scale * scale / 10) << f.name;
  }
  int stray = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      stray += owner[static_cast<size_t>(y) * width + x] < 0 && alpha(x, y) > 0;
    }
  }
  EXPECT_EQ(stray, 0) << "pixels drawn outside every frame";
  cairo_surface_destroy(image);
}

INSTANTIATE_TEST_SUITE_P(Scales, DotSheetImage, ::testing::Values(1, 2, 4));

}  // namespace
}  // namespace quobs
