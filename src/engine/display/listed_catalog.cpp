// Font names resolved against the list of faces shipped beside the game (fonts/catalog.txt), for a
// platform without fontconfig. Each line is `family|bold|file|index`, bold 0 or 1, the file relative
// to the list; the first face of a weight is the default one, and the list's order is the order of
// fallbacks.

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/display/font_catalog.h"

namespace engine {

namespace {

struct Listed {
  std::string family;
  bool bold = false;
  FontFace face;
};

std::string folded(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

class ListedCatalog : public FontCatalog {
 public:
  explicit ListedCatalog(const std::string& fontsDir) {
    std::ifstream in(fontsDir + "/catalog.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string family, bold, file, index;
      if (!std::getline(fields, family, '|') || !std::getline(fields, bold, '|') || !std::getline(fields, file, '|') ||
          !std::getline(fields, index))
        continue;
      faces_.push_back({folded(family), bold == "1", {fontsDir + "/" + file, std::atoi(index.c_str()), false}});
    }
    if (faces_.empty()) logLine("no fonts listed in " + fontsDir + "/catalog.txt");
  }

  // "A,B,C:bold": the first family listed with a face, bold when asked (an emboldened regular
  // face when the family has no bold one); the default face when none is listed.
  FontFace match(const std::string& name) override {
    const std::size_t colon = name.find(':');
    const bool bold = colon != std::string::npos && folded(name.substr(colon)).find("bold") != std::string::npos;
    std::istringstream families(name.substr(0, colon));
    std::string family;
    while (std::getline(families, family, ',')) {
      if (const Listed* f = find(folded(family), bold)) return withWeight(*f, bold);
    }
    for (const Listed& f : faces_)
      if (f.bold == bold) return f.face;
    return faces_.empty() ? FontFace{} : withWeight(faces_.front(), bold);
  }

  // Every other face of the asked weight, in the list's order.
  std::vector<Fallback> fallbacks(const std::string& name) override {
    const FontFace own = match(name);
    const bool bold = own.embolden || std::any_of(faces_.begin(), faces_.end(), [&](const Listed& f) {
                        return f.bold && f.face.file == own.file && f.face.index == own.index;
                      });
    std::vector<Fallback> list;
    for (const Listed& f : faces_) {
      if (f.bold != bold || (f.face.file == own.file && f.face.index == own.index)) continue;
      std::shared_ptr<TTF_Font> probe(TTF_OpenFontIndex(f.face.file.c_str(), 12, f.face.index),
                                      [](TTF_Font* font) { if (font) TTF_CloseFont(font); });
      if (!probe) continue;
      list.push_back({f.face, [probe](char32_t c) { return TTF_GlyphIsProvided32(probe.get(), c) != 0; }});
    }
    return list;
  }

 private:
  const Listed* find(const std::string& family, bool bold) const {
    const Listed* regular = nullptr;
    for (const Listed& f : faces_) {
      if (f.family != family) continue;
      if (f.bold == bold) return &f;
      if (!f.bold && !regular) regular = &f;
    }
    return regular;
  }

  static FontFace withWeight(const Listed& f, bool bold) {
    FontFace face = f.face;
    face.embolden = bold && !f.bold;
    return face;
  }

  std::vector<Listed> faces_;
};

}  // namespace

std::unique_ptr<FontCatalog> makeFontCatalog(const std::string& fontsDir) {
  return std::make_unique<ListedCatalog>(fontsDir);
}

}  // namespace engine
