#include "engine/display/text_runs.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/assets.h"
#include "engine/display/text_layout.h"

namespace engine {
namespace {

// Fonts the installer installs: Comfortaa (Latin, Cyrillic, Greek; no CJK, Arabic or Hebrew) and
// DejaVu Sans (Latin, Cyrillic, Greek, Arabic, Hebrew).
constexpr int kPx = 32;

class TextRunsTest : public ::testing::Test {
 protected:
  Assets assets{".", 1};
  Faces comfortaa = assets.faces("Comfortaa", kPx);
  Faces dejavu = assets.faces("DejaVu Sans", kPx);

  // The alpha of every pixel: the shape of what was written, whatever its colour.
  static std::vector<Uint8> alphas(SDL_Surface* s) {
    std::vector<Uint8> out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    for (int y = 0; y < argb->h; ++y)
      for (int x = 0; x < argb->w; ++x)
        out.push_back(static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] >> 24);
    SDL_FreeSurface(argb);
    return out;
  }
};

TEST_F(TextRunsTest, ALineIsCutWhereTheFaceOrTheDirectionChanges) {
  ASSERT_TRUE(comfortaa.own && dejavu.own);
  struct Case {
    const char* line;
    std::vector<std::string> runs;  // their texts in reading order
    std::vector<bool> own;          // written in the own face
    std::vector<bool> rightToLeft;
  };
  const std::vector<Case> cases = {
      // What the own face has stays one run in it, punctuation and spaces included.
      {"Quobs: 1.000 (ok)!", {"Quobs: 1.000 (ok)!"}, {true}, {false}},
      {"Иван Νίκος", {"Иван Νίκος"}, {true}, {false}},
      // A name the own face cannot write is written whole in the face that can.
      {"李小龙", {"李小龙"}, {false}, {false}},
      // The space after a Latin word stays with it; the one between two ideographs with them.
      {"Zoë 王", {"Zoë ", "王"}, {true, false}, {false, false}},
      {"李 王", {"李 王"}, {false}, {false}},
      {"Ana 김민수 Bo", {"Ana ", "김민수 ", "Bo"}, {true, false, true}, {false, false, false}},
      // Arabic and Hebrew read from the right; digits keep their own direction.
      {"مريم 12", {"مريم ", "12"}, {false, true}, {true, false}},
      {"שלום", {"שלום"}, {false}, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto runs = textRuns(comfortaa, c.line);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i]) << i;
      EXPECT_EQ(runs[i].face == comfortaa.own, c.own[i]) << i;
      EXPECT_EQ(runs[i].rightToLeft, c.rightToLeft[i]) << i;
    }
    EXPECT_EQ(missingGlyphs(comfortaa, c.line), 0);
  }
  // The same face writing both directions still cuts where the direction turns.
  const auto mixed = textRuns(dejavu, "Ana مريم");
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_TRUE(mixed[0].face == dejavu.own && mixed[1].face == dejavu.own);
  EXPECT_FALSE(mixed[0].rightToLeft);
  EXPECT_TRUE(mixed[1].rightToLeft);
}

TEST_F(TextRunsTest, TheMissingGlyphCountSeesACharacterNoFaceHas) {
  // Without a fallback Comfortaa has none of the three ideographs; a private-use character of
  // plane 16 is in no installed face at all.
  const Faces alone{comfortaa.own, {}};
  EXPECT_EQ(missingGlyphs(alone, "李小龙"), 3);
  EXPECT_EQ(missingGlyphs(comfortaa, "Ana \U0010FFFD"), 1);
}

TEST_F(TextRunsTest, ALineTheOwnFaceWritesIsItsOwnRenderingAndOthersAreAsWideAsMeasured) {
  const SDL_Color white{255, 255, 255, 255};
  const std::string latin = "Quobs: 1.000!";
  SDL_Surface* plain = TTF_RenderUTF8_Blended(comfortaa.own, latin.c_str(), white);
  SDL_Surface* line = renderLine(comfortaa, latin);
  ASSERT_TRUE(plain && line);
  EXPECT_EQ(line->w, plain->w);
  EXPECT_EQ(line->h, plain->h);
  EXPECT_EQ(alphas(line), alphas(plain));
  EXPECT_EQ(lineWidth(comfortaa, latin), plain->w);
  SDL_FreeSurface(plain);
  SDL_FreeSurface(line);
  for (const char* mixed : {"Zoë 王", "李小龙", "مريم 12", "Ana 김민수 Bo"}) {
    SCOPED_TRACE(mixed);
    SDL_Surface* s = renderLine(comfortaa, mixed);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, lineWidth(comfortaa, mixed));
    // The own face's line height, so the line sits where a line of the own face would.
    EXPECT_EQ(s->h, TTF_FontHeight(comfortaa.own));
    const auto a = alphas(s);
    EXPECT_GT(std::count_if(a.begin(), a.end(), [](Uint8 v) { return v > 128; }), 0) << "nothing written";
    SDL_FreeSurface(s);
  }
}

TEST_F(TextRunsTest, RightToLeftWordsAndLinesStandFromTheRight) {
  // Written right to left, "שלום" is the same glyphs as its letters reversed written left to
  // right (Hebrew letters do not join): shin at the right edge, final mem at the left.
  SDL_Surface* rtl = renderLine(dejavu, "שלום");
  SDL_Surface* reversed = TTF_RenderUTF8_Blended(dejavu.own, "םולש", SDL_Color{255, 255, 255, 255});
  ASSERT_TRUE(rtl && reversed);
  ASSERT_EQ(rtl->w, reversed->w);
  ASSERT_EQ(rtl->h, reversed->h);
  EXPECT_EQ(alphas(rtl), alphas(reversed));
  SDL_FreeSurface(rtl);
  SDL_FreeSurface(reversed);

  // A line whose first letter reads from the right is laid from the right: the number after the
  // name stands at the left edge, the one before it at the right, each still read left to right
  // (Comfortaa writes the digits, on its own baseline).
  struct Case {
    const char* line;
    const char* number;
    bool atLeft;
  };
  for (const Case& c : {Case{"مريم 12", "12", true}, Case{"12 مريم", "12 ", false}}) {
    SCOPED_TRACE(c.line);
    SDL_Surface* line = renderLine(comfortaa, c.line);
    SDL_Surface* number = TTF_RenderUTF8_Blended(comfortaa.own, c.number, SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(line && number);
    ASSERT_EQ(line->h, number->h);
    const auto all = alphas(line);
    const int from = c.atLeft ? 0 : line->w - number->w;
    std::vector<Uint8> edge;
    for (int y = 0; y < line->h; ++y)
      for (int x = 0; x < number->w; ++x) edge.push_back(all[y * line->w + from + x]);
    EXPECT_EQ(edge, alphas(number));
    SDL_FreeSurface(line);
    SDL_FreeSurface(number);
  }
}

TEST_F(TextRunsTest, WrappingMeasuresTheFacesThatWrite) {
  // Ideographs in Comfortaa are written by the fallback face: each wrapped line fits as written.
  const std::string text = "李小龙王小明李小龙王小明";
  const int wrap = lineWidth(comfortaa, "李小龙王") + 2;
  const auto lines = layoutLines(comfortaa, text, wrap);
  EXPECT_EQ(lines.size(), 3u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(lineWidth(comfortaa, l), wrap) << l;
    joined += l;
  }
  EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace engine
