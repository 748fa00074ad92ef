// The browser's font catalogue, built here against the desktop's SDL_ttf: names resolve against the
// listed faces as fontconfig would resolve them against those faces alone.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/display/font_catalog.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The faces the browser build ships (tools/web/fonts.sh), from the fonts the installer adds.
class ListedCatalogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }

  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quobs-listed-fonts-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const char* files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                           "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                           "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
    for (const char* f : files) fs::copy_file(f, dir_ / fs::path(f).filename(), fs::copy_options::overwrite_existing);
    std::ofstream(dir_ / "catalog.txt") << "DejaVu Sans|0|DejaVuSans.ttf|0\n"
                                           "DejaVu Sans|1|DejaVuSans-Bold.ttf|0\n"
                                           "Comfortaa|0|Comfortaa-Regular.ttf|0\n"
                                           "Comfortaa|1|Comfortaa-Bold.ttf|0\n"
                                           "a line that is not a face\n"
                                           "WenQuanYi Micro Hei|0|wqy-microhei.ttc|0\n";
    catalog_ = makeFontCatalog(dir_.string());
  }
  void TearDown() override {
    catalog_.reset();
    fs::remove_all(dir_);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::unique_ptr<FontCatalog> catalog_;
};

TEST_F(ListedCatalogTest, NamesLeadToTheListedFaceOfTheirWeight) {
  struct Case {
    const char* name;
    const char* file;
    bool embolden;
  } cases[] = {
      {"Comfortaa", "Comfortaa-Regular.ttf", false},
      {"Comfortaa:bold", "Comfortaa-Bold.ttf", false},
      {"comfortaa:style=Bold", "Comfortaa-Bold.ttf", false},
      // The first family of a list that is listed; the others are not there.
      {"Cardenio Modern,CardenioModern,Comfortaa:bold", "Comfortaa-Bold.ttf", false},
      // A bold asked of a family without one: its regular face, emboldened.
      {"WenQuanYi Micro Hei:bold", "wqy-microhei.ttc", true},
      // No listed family: the default face of the weight.
      {"Cardenio Modern", "DejaVuSans.ttf", false},
      {"Cardenio Modern:bold", "DejaVuSans-Bold.ttf", false},
  };
  for (const Case& c : cases) {
    const FontFace face = catalog_->match(c.name);
    EXPECT_EQ(face.file, file(c.file)) << c.name;
    EXPECT_EQ(face.index, 0) << c.name;
    EXPECT_EQ(face.embolden, c.embolden) << c.name;
  }
}

TEST_F(ListedCatalogTest, FallbacksAreTheOtherFacesOfTheWeightInOrderAndKnowTheirCharacters) {
  const auto list = catalog_->fallbacks("Comfortaa");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].face.file, file("DejaVuSans.ttf"));
  EXPECT_EQ(list[1].face.file, file("wqy-microhei.ttc"));
  // DejaVu writes Cyrillic but not Chinese; the WenQuanYi face writes Chinese.
  EXPECT_TRUE(list[0].has(U'\u0416'));
  EXPECT_FALSE(list[0].has(U'\u4E2D'));
  EXPECT_TRUE(list[1].has(U'\u4E2D'));

  const auto bold = catalog_->fallbacks("Comfortaa:bold");
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_EQ(bold[0].face.file, file("DejaVuSans-Bold.ttf"));
}

TEST_F(ListedCatalogTest, WithoutAListNothingMatches) {
  fs::remove(dir_ / "catalog.txt");
  catalog_ = makeFontCatalog(dir_.string());
  EXPECT_TRUE(catalog_->match("Comfortaa").file.empty());
  EXPECT_TRUE(catalog_->fallbacks("Comfortaa").empty());
}

}  // namespace
}  // namespace engine
