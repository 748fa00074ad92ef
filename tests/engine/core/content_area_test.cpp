/*
 * Checks the geometry between screen and content: the content size chosen for a screen, the scale
 * and bars that fit it into a window, and the image variant picked for a scale.
 */
#include "engine/core/content_area.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct AreaCase {
  int pixelW, pixelH;
  ContentSize expected;
};

class ContentAreaTest : public ::testing::TestWithParam<AreaCase> {};

// Tall screens keep a width of 320 and round the height: 320 x 1920 / 1080 is 568.9, so 569. Below
// a ratio of 1.5 the height stays at 480 and the width grows instead, so 768 x 1024 gives 360.
TEST_P(ContentAreaTest, FollowsTheAspectRule) {
  const auto& c = GetParam();
  EXPECT_EQ(contentAreaFor(c.pixelW, c.pixelH), c.expected) << c.pixelW << "x" << c.pixelH;
}

INSTANTIATE_TEST_SUITE_P(Screens, ContentAreaTest,
                         ::testing::Values(AreaCase{640, 1136, {320, 568}},   // r = 1.775
                                           AreaCase{768, 1024, {360, 480}},   // r = 4/3
                                           AreaCase{640, 960, {320, 480}},    // r = 1.5 exactly
                                           AreaCase{320, 480, {320, 480}},
                                           AreaCase{1080, 1920, {320, 569}},  // r = 16/9
                                           AreaCase{720, 1280, {320, 569}},
                                           AreaCase{1536, 2048, {360, 480}},
                                           AreaCase{1000, 1000, {480, 480}},  // square: never lower than 480
                                           AreaCase{1125, 2436, {320, 693}}));

TEST(Letterbox, FitsTheContentAreaWithBarsOnTheLongSide) {
  const ContentSize content{320, 568};
  const Letterbox same = letterboxFor(content, 640, 1136);
  // Both axes agree here, 640 / 320 and 1136 / 568, so no bars are left.
  EXPECT_DOUBLE_EQ(same.scale, 2);
  EXPECT_DOUBLE_EQ(same.offsetX, 0);
  EXPECT_DOUBLE_EQ(same.offsetY, 0);

  // A wide window: the height limits the scale and bars appear left and right.
  const Letterbox wide = letterboxFor(content, 1000, 568);
  EXPECT_DOUBLE_EQ(wide.scale, 1);
  EXPECT_DOUBLE_EQ(wide.offsetX, (1000 - 320) / 2.0);
  EXPECT_DOUBLE_EQ(wide.offsetY, 0);
  // Converting to pixels and back must return the same position, or touches would miss what is
  // drawn.
  EXPECT_DOUBLE_EQ(wide.toContentX(wide.toPixelX(123.5)), 123.5);
  EXPECT_DOUBLE_EQ(wide.toContentY(300), 300);
}

// Each limit belongs to the larger variant: 1.49 still uses the plain image and 1.5 already uses
// "@2x".
TEST(ImageSuffix, SwitchesAtOneAndAHalfAndThree) {
  const std::pair<double, const char*> cases[] = {
      {1.0, ""}, {1.49, ""}, {1.5, "@2x"}, {2.0, "@2x"}, {2.99, "@2x"}, {3.0, "@4x"}, {4.0, "@4x"}};
  for (const auto& [scale, suffix] : cases) EXPECT_EQ(imageSuffixFor(scale), suffix) << scale;
}

TEST(ImageSuffix, GoesBeforeTheExtension) {
  EXPECT_EQ(variantPath("images/menu/bg.png", "@2x"), "images/menu/bg@2x.png");
  // The dot in "v1.0" belongs to a directory, so the name has no extension and the suffix goes at
  // the very end.
  EXPECT_EQ(variantPath("images/v1.0/bg", "@4x"), "images/v1.0/bg@4x");
  EXPECT_EQ(variantPath("a.png", ""), "a.png");
}

}  // namespace
}  // namespace engine
