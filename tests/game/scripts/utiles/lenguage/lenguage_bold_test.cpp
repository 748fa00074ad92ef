// Headings, panels and names are set in each language's bold font: drawn by the display, it
// must look different from the regular one.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/display/assets.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {
namespace {

// The ink of `text` drawn in font `name`: the sum of its coverage, pixel by pixel.
double inkOf(engine::Assets& assets, const std::string& name, const std::string& text) {
  TTF_Font* font = assets.font(name, 40);
  if (!font) return 0;
  SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!drawn) return 0;
  double ink = 0;
  SDL_LockSurface(drawn);
  for (int y = 0; y < drawn->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(drawn->pixels) + y * drawn->pitch);
    for (int x = 0; x < drawn->w; ++x) ink += (row[x] & drawn->format->Amask) >> drawn->format->Ashift;
  }
  SDL_UnlockSurface(drawn);
  SDL_FreeSurface(drawn);
  return ink;
}

class BoldFont : public ::testing::TestWithParam<int> {};

TEST_P(BoldFont, PutsMoreInkThanTheRegularOne) {
  Lenguage lenguage(QUOBS_LANG_DIR);
  lenguage.get(GetParam());
  ASSERT_EQ(lenguage.loadedId(), GetParam());
  engine::Assets assets(QUOBS_LANG_DIR, 2);
  // Headings of the file's own.
  const std::string heading = lenguage.text("tutorial", "seguimos") + " " + lenguage.text("store", "record") + " " +
                              lenguage.text("mainmenu", "archivements");
  const double regular = inkOf(assets, lenguage.fontReg(), heading);
  const double bold = inkOf(assets, lenguage.fontBold(), heading);
  ASSERT_GT(regular, 0) << lenguage.fontReg();
  EXPECT_GT(bold, regular * 1.15) << "\"" << lenguage.fontBold() << "\" draws like \"" << lenguage.fontReg() << "\"";
}

INSTANTIATE_TEST_SUITE_P(AllSeven, BoldFont, ::testing::Range(1, kLenguageCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name(lenguageFileName(info.param));
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace quobs
