// The start-up preload over the real shipped art: what it holds, hidden, and that every file is
// found in the variant of the display's scale.

#include "game/gws_preload.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/display/assets.h"
#include "engine/display/image.h"
#include "engine/display/stage.h"

namespace quobs {
namespace {

std::vector<std::string> allBadges() {
  std::vector<std::string> names;
  for (int id = 1; id <= 45; ++id) names.push_back("logro_" + std::to_string(id));
  return names;
}

struct PreloadTest : ::testing::Test {
  engine::Assets assets{QUOBS_RESOURCE_DIR, 2};
  engine::Stage stage{{360, 570}, &assets};
  engine::LogCapture log;
};

TEST_F(PreloadTest, HoldsRowsOneToThirtyAndTheBadgesHidden) {
  const Catalogue gws = loadImages();
  const auto group = preloadImages(stage, &assets, gws, allBadges());

  EXPECT_FALSE(group->isVisible);
  ASSERT_EQ(group->numChildren(), 30u + 45u);
  for (size_t k = 0; k < group->numChildren(); ++k) {
    const auto* image = dynamic_cast<const engine::Image*>(group->children()[k].get());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible);
    EXPECT_FALSE(image->effectivelyVisible());
    if (k < 30) {
      const ImageRecord& row = gws.row(static_cast<int>(k) + 1);
      EXPECT_EQ(image->path(), row.path);
      EXPECT_EQ(image->width(), row.width);
      EXPECT_EQ(image->height(), row.height);
    } else {
      EXPECT_EQ(image->path(), "images/logros/logro_" + std::to_string(k - 29) + ".png");
      EXPECT_EQ(image->width(), 60);
      EXPECT_EQ(image->height(), 60);
    }
    // Decoded already, from the @2x file that a scale-2 display asks for.
    EXPECT_EQ(assets.factorOf(image->path()), 2) << image->path();
  }
  // Rows 31 to 40 wait for their screens.
  for (int n = 31; n <= 40; ++n) {
    for (const auto& child : group->children()) {
      EXPECT_NE(static_cast<const engine::Image*>(child.get())->path(), gws.row(n).path) << "row " << n;
    }
  }
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(PreloadTest, AMissingBadgeIsLoggedAndTheRestStillLoads) {
  const auto group = preloadImages(stage, &assets, loadImages(), {"logro_1", "no_such_badge"});
  EXPECT_EQ(group->numChildren(), 32u);
  EXPECT_TRUE(log.contains("image not found: images/logros/no_such_badge.png"));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(assets.factorOf("images/logros/logro_1.png"), 2);
}

}  // namespace
}  // namespace quobs
