// The start-up preload over the real shipped art: what it holds, hidden, and that every file is
// found and held in the variant its drawn size needs.

#include "game/gws_preload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/content_area.h"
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
  std::set<std::pair<std::string, int>> held;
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
    // Held compressed, not decoded: the first draw decodes it.
    const int factor = assets.variantForSize(image->path(), image->width(), image->height());
    EXPECT_FALSE(assets.isDecoded(image->path(), factor)) << image->path();
    held.emplace(image->path(), factor);
  }
  // A badge drawn at 60 needs 120 pixels on this scale-2 display: its 250-pixel 1x file serves.
  // The background, drawn at its own size, needs its @2x.
  EXPECT_EQ(assets.variantForSize("images/logros/logro_7.png", 60, 60), 1);
  EXPECT_EQ(assets.variantForSize(gws.row(28).path, 360, 570), 2);
  // Each file read once, however many rows name it (row 3, 4, 8 and 10 share one).
  std::uintmax_t onDisk = 0;
  for (const auto& [path, factor] : held) {
    const std::string suffix = factor == 2 ? "@2x" : factor == 4 ? "@4x" : "";
    onDisk += std::filesystem::file_size(std::string(QUOBS_RESOURCE_DIR) + "/" + engine::variantPath(path, suffix));
  }
  EXPECT_EQ(assets.heldBytes(), onDisk);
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
  EXPECT_GT(assets.heldBytes(), 0u);
  EXPECT_EQ(assets.variantForSize("images/logros/logro_1.png", 60, 60), 1);
}

}  // namespace
}  // namespace quobs
