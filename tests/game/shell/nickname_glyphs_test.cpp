// Player-entered names in any script show their glyphs in every interface language: the fonts each
// language file names, with the fallback faces the installer installs, leave no missing-glyph box.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/display/assets.h"
#include "game/display_fonts.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {
namespace {

// Nicknames of at most 12 bytes, one per script, and a mixed one.
constexpr const char* kNicknames[] = {
    "Zoë Łukasz",  // Latin
    "Иван",        // Cyrillic
    "Νίκος",       // Greek
    "李小龙",      // Chinese
    "さくら",      // Japanese kana
    "김민수",      // Hangul
    "مريم",        // Arabic
    "שלום",        // Hebrew
    "Ana 王 Яна",  // mixed
};

TEST(NicknameGlyphs, EveryScriptIsWrittenInEveryLanguagesFonts) {
  engine::Assets assets(QUOBS_RESOURCE_DIR, 2);
  Lenguage lenguage(QUOBS_RESOURCE_DIR);
  for (int id = 1; id <= kLenguageCount; ++id) {
    const auto& fonts = lenguage.get(id).at("tipografia");
    for (const char* key : {"reg", "bold"}) {
      const std::string font = fonts.at(key).get<std::string>();
      const engine::Faces faces = assets.faces(font, 32);
      ASSERT_TRUE(faces.own) << font;
      for (const char* nick : kNicknames)
        EXPECT_EQ(engine::missingGlyphs(faces, nick), 0) << lenguageFileName(id) << " " << key << ": " << nick;
    }
  }
}

TEST(NicknameGlyphs, TheLanguageNamesAreAllWrittenInTheDisplayFace) {
  engine::Assets assets(QUOBS_RESOURCE_DIR, 2);
  const engine::Faces faces = assets.faces(kDisplayFont, 48);
  for (const char* name : {"English", "Español", "中文", "Pусский", "Deutsch", "Português", "Français"})
    EXPECT_EQ(engine::missingGlyphs(faces, name), 0) << name;
}

}  // namespace
}  // namespace quobs
