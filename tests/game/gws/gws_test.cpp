// The shipped art against the catalogue and every other image the game names: each file at 1x,
// 2x and 4x, each variant exactly its factor times the 1x size, and the 1x size what screens draw.

#include "game/gws.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "gws/image_size.h"

namespace quobs {
namespace {

using test::imagePixelSize;
using test::PixelSize;
using test::variantPath;

const std::string kResources = QUOBS_RESOURCE_DIR;

// Checks path at 1x, 2x and 4x against its 1x size in content units.
void expectAllScales(const std::string& path, PixelSize size) {
  for (int scale : {1, 2, 4}) {
    const std::string file = kResources + "/" + variantPath(path, scale);
    const auto real = imagePixelSize(file);
    ASSERT_TRUE(real.has_value()) << "missing or unreadable: " << file;
    EXPECT_EQ(*real, (PixelSize{size.width * scale, size.height * scale})) << file;
  }
}

TEST(Catalogue, RowsAreNumberedFromOneToForty) {
  const Catalogue gws = loadImages();
  ASSERT_EQ(gws.size(), 40);
  EXPECT_EQ(gws.row(1).path, "images/menu/btn_time.png");
  EXPECT_EQ(gws.row(40).path, "images/menu/circulo_down.png");
  EXPECT_THROW(gws.row(0), std::out_of_range);
  EXPECT_THROW(gws.row(41), std::out_of_range);
}

TEST(CatalogueArt, EveryRowShipsAtEveryScaleAtItsSize) {
  // A file that several rows name is drawn at several sizes: it ships at the first row's size and
  // every other row must keep its shape, or the screens would stretch it.
  std::map<std::string, PixelSize> fileSize;
  const Catalogue gws = loadImages();
  for (int n = 1; n <= gws.size(); ++n) {
    const ImageRecord& row = gws.row(n);
    SCOPED_TRACE("row " + std::to_string(n) + " " + row.path);
    auto [it, first] = fileSize.try_emplace(row.path, PixelSize{row.width, row.height});
    if (first) {
      expectAllScales(row.path, it->second);
    } else {
      EXPECT_NEAR(double(row.width) / row.height, double(it->second.width) / it->second.height, 1e-9);
    }
  }
}

TEST(CatalogueArt, OtherNamedImagesShipAtEveryScale) {
  struct Case {
    const char* path;
    PixelSize size;
  };
  const Case cases[] = {
      {"images/game/dotSheet.png", {135, 135}},
      {"images/game/humo.png", {225, 50}},  // 5 frames of 45 x 50
      {"images/game/spriteEgg.png", {245, 45}},  // 7 frames of 35 x 45
      {"images/menu/sprite_loading.png", {512, 64}},  // 8 frames of 64 x 64
      {"images/game/pause.png", {30, 30}},
      {"images/menu/bg_rounded.png", {200, 44}},
      {"images/menu/icon_share.png", {17, 17}},
      {"images/menu/store_share.png", {86, 14}},
      {"images/menu/feedbackicon.jpg", {120, 120}},
      {"images/menu/studio_logo.png", {100, 87}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    expectAllScales(c.path, c.size);
  }
}

TEST(CatalogueArt, EveryBadgeShipsAtEveryScale) {
  for (int id = 1; id <= 45; ++id) {
    SCOPED_TRACE(id);
    expectAllScales(badgePath("logro_" + std::to_string(id)), {250, 250});
  }
}

TEST(CatalogueArt, EveryImagenOfTheLanguageFilesHasItsBadge) {
  std::set<std::string> checked;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUOBS_LANG_SOURCE_DIR)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(table.is_discarded()) << "not JSON";
    ASSERT_TRUE(table.contains("archivements"));
    ASSERT_EQ(table["archivements"].size(), 45u);
    for (const auto& record : table["archivements"]) {
      const std::string imagen = record.value("imagen", "");
      ASSERT_FALSE(imagen.empty());
      if (checked.insert(imagen).second) {
        expectAllScales(badgePath(imagen), {250, 250});
      }
    }
  }
  if (files == 0) GTEST_SKIP() << "no language files yet";
}

}  // namespace
}  // namespace quobs
