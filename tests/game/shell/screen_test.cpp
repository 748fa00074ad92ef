// What every screen gets from its base: texts and fonts of the current language, catalogue
// images by named row, and press buttons that sound before they act.

#include "game/screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/display/shapes.h"
#include "engine/input/touch.h"
#include "screen_rig.h"

namespace quobs {
namespace {

// A screen that only exposes what its base gives it.
class ProbeScreen : public Screen {
 public:
  using Screen::font;
  using Screen::fontBold;
  using Screen::gws;
  using Screen::image;
  using Screen::pressButton;
  using Screen::Screen;
  using Screen::text;
};

// The downcast holds because the factory just above builds a ProbeScreen under this name. The
// reference is to the scene inside the rig's app, so it must not be used once the rig is gone.
ProbeScreen& showProbe(testing::ScreenRig& rig) {
  rig.show("probe", [](const ScreenServices& s) { return std::make_unique<ProbeScreen>(s); });
  return *static_cast<ProbeScreen*>(rig.app->scenes().find("probe"));
}

TEST(Screen, TextsAndFontsAreThoseOfTheCurrentLanguage) {
  testing::ScreenRig rig;
  ProbeScreen& screen = showProbe(rig);
  // The English file the build ships.
  EXPECT_EQ(screen.text("game", "final"), "Game over!");
  // A missing key yields an empty text instead of an error.
  EXPECT_EQ(screen.text("game", "no such key"), "");
  EXPECT_EQ(screen.font(), "Comfortaa");
  EXPECT_EQ(screen.fontBold(), "Comfortaa:bold");
}

// Uses a resource directory holding one language file with a single text and no font entry, so
// both the normal and the bold font must come from the fallback.
TEST(Screen, FontsFallBackWhenTheTableNamesNone) {
  const auto res = test_support::uniqueTestDir("quobs_screen_fonts");
  std::filesystem::create_directories(res);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // rig loads it. It is the English table because the rig defaults to English.
  std::ofstream(res / "lng_eng.json") << R"({"game": {"final": "Over"}})";
  {
    // The inner scope destroys the rig before the directory it reads from is removed.
    testing::ScreenRig rig(res);
    ProbeScreen& screen = showProbe(rig);
    EXPECT_EQ(screen.text("game", "final"), "Over");
    EXPECT_EQ(screen.font(), kFallbackFont);
    EXPECT_EQ(screen.fontBold(), kFallbackFont);
  }
  std::filesystem::remove_all(res);
}

// Pairs a row constant with the path the catalogue must hold there.
struct RowCase {
  GwsRow row;
  const char* path;
};

// The rows the screens name, each against the file it must be: a shifted constant shows here.
class NamedRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(NamedRows, NameTheirFile) {
  const Catalogue catalogue = loadImages();
  EXPECT_EQ(catalogue.row(GetParam().row).path, GetParam().path);
}

// No name generator is given, so a failing case is reported by its index in this list, counted
// from 0. A row that screens start to name needs an entry here to be covered.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, NamedRows,
    ::testing::Values(RowCase{GwsRow::btnTime, "images/menu/btn_time.png"},
                      RowCase{GwsRow::sombrero, "images/menu/sombrero.png"},
                      RowCase{GwsRow::exit, "images/menu/exit.png"},
                      RowCase{GwsRow::plus, "images/menu/plus.png"},
                      RowCase{GwsRow::logros, "images/menu/logros.png"},
                      RowCase{GwsRow::bgMas, "images/menu/bg_mas.png"},
                      RowCase{GwsRow::atomize, "images/menu/atomize.png"},
                      RowCase{GwsRow::mix, "images/menu/mix.png"},
                      RowCase{GwsRow::clone, "images/menu/clone.png"},
                      RowCase{GwsRow::btnMove2, "images/menu/btn_move_2.png"},
                      RowCase{GwsRow::btnTime2, "images/menu/btn_time_2.png"},
                      RowCase{GwsRow::bg, "images/menu/bg.png"},
                      RowCase{GwsRow::cloud, "images/menu/cloud.png"},
                      RowCase{GwsRow::boxLogro, "images/logros/box_logro.png"},
                      RowCase{GwsRow::podio, "images/menu/podio.png"},
                      RowCase{GwsRow::desactive, "images/menu/desactive.png"},
                      RowCase{GwsRow::circuloUp, "images/menu/circulo_up.png"},
                      RowCase{GwsRow::circuloDown, "images/menu/circulo_down.png"}));

// Without a size the image takes the one in its row, 38 x 40 for podio. An explicit width and
// height replace it, as 186 x 216 does for sombrero.
TEST(Screen, ImagesTakeTheirRowsPathAndSize) {
  testing::ScreenRig rig;
  ProbeScreen& screen = showProbe(rig);
  auto own = screen.image(screen.view(), GwsRow::podio, 10, 20);
  EXPECT_EQ(own->width(), 38);
  EXPECT_EQ(own->height(), 40);
  EXPECT_EQ(own->x, 10);
  EXPECT_EQ(own->y, 20);
  auto sized = screen.image(screen.view(), GwsRow::sombrero, 0, 0, 186, 216);
  EXPECT_EQ(sized->width(), 186);
  EXPECT_EQ(sized->height(), 216);
}

// The action notes how many sounds have been played at the moment it runs, which makes the order
// visible: sounding after the action would record the old count instead of one more.
TEST(Screen, PressButtonSoundsOnceThenActs) {
  testing::ScreenRig rig;
  ProbeScreen& screen = showProbe(rig);
  auto button = engine::make<engine::Rect>(screen.view(), 100, 100, 40, 40);
  std::vector<std::size_t> playsSeenByAction;
  screen.pressButton(*button, [&] { playsSeenByAction.push_back(rig.app->audio().plays().size()); });
  // A baseline taken after the screen is shown, so sounds played during setup do not count.
  const std::size_t before = rig.app->audio().plays().size();

  rig.app->touches().dispatch(engine::TouchPhase::Began, 100, 100);
  rig.app->touches().dispatch(engine::TouchPhase::Ended, 100, 100);

  // Checks that the action ran exactly once, and guards the index below.
  ASSERT_EQ(playsSeenByAction.size(), 1u);
  EXPECT_EQ(playsSeenByAction[0], before + 1) << "the sound plays before the action runs";
  const engine::SoundPlay& play = rig.app->audio().plays().back();
  EXPECT_EQ(play.channel, FxSounds::kInterfaceChannel);
  // Only a fragment of the name is compared, leaving the rest of the sound's path free.
  EXPECT_NE(play.sound.find("buttonFX"), std::string::npos) << play.sound;
}

}  // namespace
}  // namespace quobs
