/*
 * Splits text into paragraphs at newlines and, given a font and a positive width, fills lines
 * greedily, measuring each candidate with SDL_ttf. A word that does not fit starts the next line,
 * and one too wide by itself is cut in steps of utf8Length bytes. Finished lines gather in one
 * vector in reading order.
 */
#include "engine/display/text_layout.h"

#include <SDL_ttf.h>

namespace engine {

// The lead byte's top bits give the length: 0xC3 >> 5 is 6, so 2. A continuation byte counts as 1,
// so a scan still moves on.
int utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

namespace {
int widthOf(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  if (!s.empty()) TTF_SizeUTF8(font, s.c_str(), &w, &h);
  return w;
}

void wrapParagraph(TTF_Font* font, const std::string& para, int wrap, std::vector<std::string>& out) {
  std::string line;
  std::size_t i = 0;
  while (i < para.size()) {
    // Next word with the blanks before it.
    std::size_t j = i;
    while (j < para.size() && para[j] == ' ') ++j;
    while (j < para.size() && para[j] != ' ') ++j;
    const std::string piece = para.substr(i, j - i);
    const std::string candidate = line + piece;
    if (line.empty() || widthOf(font, candidate) <= wrap) {
      line = candidate;
    } else {
      out.push_back(line);
      // Blanks at a break are dropped, so the new line starts with its word.
      line = piece.substr(piece.find_first_not_of(' ') == std::string::npos ? piece.size()
                                                                              : piece.find_first_not_of(' '));
    }
    // A single word too wide for the box is cut between characters.
    while (widthOf(font, line) > wrap && line.size() > 1) {
      std::size_t cut = 0, k = 0;
      while (k < line.size()) {
        const std::size_t next = k + static_cast<std::size_t>(utf8Length(static_cast<unsigned char>(line[k])));
        if (widthOf(font, line.substr(0, next)) > wrap) break;
        cut = k = next;
      }
      // When not even one character fits, one is taken anyway, or the loop would never end.
      if (cut == 0) cut = static_cast<std::size_t>(utf8Length(static_cast<unsigned char>(line[0])));
      out.push_back(line.substr(0, cut));
      line = line.substr(cut);
    }
    i = j;
  }
  // An empty paragraph still gives one empty line, which keeps blank lines in the text.
  out.push_back(line);
}
}  // namespace

std::vector<std::string> layoutLines(TTF_Font* font, const std::string& text, int wrapPixels) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (wrapPixels > 0 && font) wrapParagraph(font, para, wrapPixels, lines);
    else lines.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace engine
