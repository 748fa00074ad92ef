#include "engine/display/text_layout.h"

#include "engine/core/utf8.h"

namespace engine {

namespace {
int widthOf(const Faces& faces, const std::string& s) { return s.empty() ? 0 : lineWidth(faces, s); }

std::size_t charLength(const std::string& s, std::size_t i) {
  std::size_t length = 0;
  decodeUtf8At(s, i, length);
  return length;
}

void wrapParagraph(const Faces& faces, const std::string& para, int wrap, std::vector<std::string>& out) {
  std::string line;
  std::size_t i = 0;
  while (i < para.size()) {
    // Next word with the blanks before it.
    std::size_t j = i;
    while (j < para.size() && para[j] == ' ') ++j;
    while (j < para.size() && para[j] != ' ') ++j;
    const std::string piece = para.substr(i, j - i);
    const std::string candidate = line + piece;
    if (line.empty() || widthOf(faces, candidate) <= wrap) {
      line = candidate;
    } else {
      out.push_back(line);
      line = piece.substr(piece.find_first_not_of(' ') == std::string::npos ? piece.size()
                                                                              : piece.find_first_not_of(' '));
    }
    // A single word too wide for the box is cut between characters.
    while (widthOf(faces, line) > wrap && line.size() > 1) {
      std::size_t cut = 0, k = 0;
      while (k < line.size()) {
        const std::size_t next = k + charLength(line, k);
        if (widthOf(faces, line.substr(0, next)) > wrap) break;
        cut = k = next;
      }
      if (cut == 0) cut = charLength(line, 0);
      out.push_back(line.substr(0, cut));
      line = line.substr(cut);
    }
    i = j;
  }
  out.push_back(line);
}
}  // namespace

std::vector<std::string> layoutLines(const Faces& faces, const std::string& text, int wrapPixels) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (wrapPixels > 0 && faces.own) wrapParagraph(faces, para, wrapPixels, lines);
    else lines.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace engine
