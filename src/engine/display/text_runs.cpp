#include "engine/display/text_runs.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string_view>

#include "engine/core/utf8.h"

namespace engine {

namespace {

bool inRange(char32_t c, char32_t from, char32_t to) { return c >= from && c <= to; }

// Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms.
bool rightToLeft(char32_t c) {
  return inRange(c, 0x0590, 0x08FF) || inRange(c, 0xFB1D, 0xFDFF) || inRange(c, 0xFE70, 0xFEFF) ||
         inRange(c, 0x10800, 0x10FFF) || inRange(c, 0x1E800, 0x1EFFF);
}

// Marks that sit on the character before them, and joiners: cut from it they would draw alone.
bool combining(char32_t c) {
  return inRange(c, 0x0300, 0x036F) || inRange(c, 0x0483, 0x0489) || inRange(c, 0x0591, 0x05C7) ||
         inRange(c, 0x0610, 0x061A) || inRange(c, 0x064B, 0x065F) || c == 0x0670 || inRange(c, 0x06D6, 0x06ED) ||
         inRange(c, 0x1AB0, 0x1AFF) || inRange(c, 0x1DC0, 0x1DFF) || inRange(c, 0x200B, 0x200D) ||
         inRange(c, 0x20D0, 0x20FF) || inRange(c, 0xFE00, 0xFE0F) || inRange(c, 0xFE20, 0xFE2F);
}

// Characters without a direction of their own: they go with the run they follow.
bool neutral(char32_t c) {
  return c == ' ' || c == 0xA0 || c == 0x3000 || inRange(c, 0x2000, 0x200A) || combining(c) ||
         (c < 0x80 && std::string_view("!\"#%&'()*,-./:;?@[\\]_{}").find(static_cast<char>(c)) !=
                          std::string_view::npos);
}

bool has(TTF_Font* face, char32_t c) { return face && TTF_GlyphIsProvided32(face, c); }

// Sets the face up for a right-to-left run while it is measured or drawn, then back as it was.
class Direction {
 public:
  Direction(const TextRun& run) : face_(run.rightToLeft ? run.face : nullptr) {
    if (!face_) return;
    std::size_t length = 0;
    const char32_t first = decodeUtf8At(run.text, 0, length);
    const bool hebrew = inRange(first, 0x0590, 0x05FF) || inRange(first, 0xFB1D, 0xFB4F);
    TTF_SetFontDirection(face_, TTF_DIRECTION_RTL);
    TTF_SetFontScriptName(face_, hebrew ? "Hebr" : "Arab");
  }
  ~Direction() {
    if (!face_) return;
    TTF_SetFontDirection(face_, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(face_, "Zzzz");  // unknown script: the face's default
  }
  Direction(const Direction&) = delete;
  Direction& operator=(const Direction&) = delete;

 private:
  TTF_Font* face_;
};

int runWidth(const TextRun& run) {
  const Direction direction(run);
  int w = 0, h = 0;
  if (!run.text.empty() && TTF_SizeUTF8(run.face, run.text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Runs as they stand from left to right: in a line whose first letter writes from the right (digits
// and neutrals decide nothing), the stretches of each direction are laid from the right; a stretch
// of right-to-left runs reads from the right in either.
std::vector<const TextRun*> visualOrder(const std::vector<TextRun>& runs) {
  bool lineRtl = false;
  for (const auto& run : runs) {
    std::size_t i = 0, length = 0;
    bool found = false;
    while (i < run.text.size() && !found) {
      const char32_t c = decodeUtf8At(run.text, i, length);
      if (!neutral(c) && !(c >= '0' && c <= '9')) lineRtl = rightToLeft(c), found = true;
      i += length;
    }
    if (found) break;
  }
  std::vector<std::vector<const TextRun*>> stretches;
  for (const auto& run : runs) {
    if (stretches.empty() || stretches.back().front()->rightToLeft != run.rightToLeft) stretches.emplace_back();
    stretches.back().push_back(&run);
  }
  if (lineRtl) std::reverse(stretches.begin(), stretches.end());
  std::vector<const TextRun*> order;
  for (auto& stretch : stretches) {
    if (stretch.front()->rightToLeft) std::reverse(stretch.begin(), stretch.end());
    order.insert(order.end(), stretch.begin(), stretch.end());
  }
  return order;
}

// Lays src over dst with its top-left at (x, y), keeping the more opaque of the two at each pixel:
// both are white text on a transparent ground.
void merge(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
  for (int row = 0; row < src->h; ++row) {
    const int dy = y + row;
    if (dy < 0 || dy >= dst->h) continue;
    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + row * src->pitch);
    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int col = 0; col < src->w; ++col) {
      const int dx = x + col;
      if (dx < 0 || dx >= dst->w) continue;
      const Uint32 a = from[col] >> 24;
      if (a > (to[dx] >> 24)) to[dx] = (a << 24) | 0x00FFFFFF;
    }
  }
}

}  // namespace

std::vector<TextRun> textRuns(const Faces& faces, const std::string& line) {
  std::vector<TextRun> runs;
  bool directionKnown = false;  // whether the last run holds a character with a direction
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t length = 0;
    const char32_t c = decodeUtf8At(line, i, length);
    const bool isNeutral = neutral(c);
    TextRun* last = runs.empty() ? nullptr : &runs.back();
    TTF_Font* face = nullptr;
    if (isNeutral && last && has(last->face, c)) face = last->face;
    else if (has(faces.own, c)) face = faces.own;
    else if (TTF_Font* other = faces.forMissing ? faces.forMissing(c) : nullptr) face = other;
    else face = faces.own;
    const bool rtl = rightToLeft(c);
    const bool turns = !isNeutral && directionKnown && last->rightToLeft != rtl;
    if (!last || last->face != face || turns) {
      runs.push_back({face, {}, isNeutral ? false : rtl});
      last = &runs.back();
      directionKnown = !isNeutral;
    } else if (!isNeutral && !directionKnown) {
      last->rightToLeft = rtl;
      directionKnown = true;
    }
    last->text.append(line, i, length);
    i += length;
  }
  return runs;
}

int lineWidth(const Faces& faces, const std::string& line) {
  int total = 0;
  for (const auto& run : textRuns(faces, line)) total += runWidth(run);
  return total;
}

SDL_Surface* renderLine(const Faces& faces, const std::string& line) {
  if (!faces.own || line.empty()) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  const auto runs = textRuns(faces, line);
  if (runs.size() == 1 && runs[0].face == faces.own && !runs[0].rightToLeft)
    return TTF_RenderUTF8_Blended(faces.own, line.c_str(), white);
  std::vector<std::pair<const TextRun*, int>> placed;
  int width = 0;
  for (const TextRun* run : visualOrder(runs)) {
    placed.emplace_back(run, width);
    width += runWidth(*run);
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), TTF_FontHeight(faces.own), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0x00FFFFFF);
  const int baseline = TTF_FontAscent(faces.own);
  for (const auto& [run, x] : placed) {
    const Direction direction(*run);
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(run->face, run->text.c_str(), white);
    if (!drawn) continue;
    SDL_Surface* argb = drawn->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? drawn
                            : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) merge(out, argb, x, baseline - TTF_FontAscent(run->face));
    if (argb && argb != drawn) SDL_FreeSurface(argb);
    SDL_FreeSurface(drawn);
  }
  return out;
}

int missingGlyphs(const Faces& faces, const std::string& line) {
  int missing = 0;
  for (const auto& run : textRuns(faces, line)) {
    std::size_t i = 0, length = 0;
    while (i < run.text.size()) {
      if (!has(run.face, decodeUtf8At(run.text, i, length))) ++missing;
      i += length;
    }
  }
  return missing;
}

}  // namespace engine
