// Font names resolved by fontconfig, as the desktop's other programs resolve them.

#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "engine/display/font_catalog.h"

namespace engine {

namespace {

// What fontconfig says of a matched face: its file, its place in the file, whether to embolden it.
bool readMatch(FcPattern* match, FontFace& face) {
  FcChar8* path = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
  face.file = reinterpret_cast<const char*>(path);
  int i = 0;
  face.index = FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch ? i : 0;
  FcBool bold = FcFalse;
  face.embolden = FcPatternGetBool(match, FC_EMBOLDEN, 0, &bold) == FcResultMatch && bold;
  return true;
}

// The pattern fontconfig matches for name, with the configuration's and the default substitutions.
FcPattern* patternOf(const std::string& name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!pattern) return nullptr;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

class FontconfigCatalog : public FontCatalog {
 public:
  explicit FontconfigCatalog(std::string fontsDir) : fontsDir_(std::move(fontsDir)) {}

  FontFace match(const std::string& name) override {
    init();
    FontFace found;
    if (FcPattern* pattern = patternOf(name)) {
      FcResult result;
      FcPattern* match = FcFontMatch(nullptr, pattern, &result);
      readMatch(match, found);
      if (match) FcPatternDestroy(match);
      FcPatternDestroy(pattern);
    }
    return found;
  }

  std::vector<Fallback> fallbacks(const std::string& name) override {
    init();
    std::vector<Fallback> list;
    FcPattern* pattern = patternOf(name);
    if (!pattern) return list;
    FcResult result;
    // fontconfig's fallback order for the name, each face kept only if it adds characters.
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result)) {
      for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* face = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
        Fallback fallback;
        FcBool outline = FcFalse;
        FcCharSet* chars = nullptr;
        // Outline faces only: a bitmap face has one size, and text is drawn at any.
        if (face && readMatch(face, fallback.face) &&
            FcPatternGetBool(face, FC_OUTLINE, 0, &outline) == FcResultMatch && outline &&
            FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) == FcResultMatch && chars) {
          std::shared_ptr<FcCharSet> owned(FcCharSetCopy(chars), FcCharSetDestroy);
          fallback.has = [owned](char32_t c) { return FcCharSetHasChar(owned.get(), c) != FcFalse; };
          list.push_back(std::move(fallback));
        }
        if (face) FcPatternDestroy(face);
      }
      FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return list;
  }

 private:
  // Loading fontconfig's configuration and caches takes some milliseconds; it waits for the first
  // text rather than holding back the first window.
  void init() {
    if (ready_) return;
    ready_ = true;
    FcInit();
    // Fonts shipped with the game are found by name like the system's.
    std::error_code ec;
    if (std::filesystem::is_directory(fontsDir_, ec))
      FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(fontsDir_.c_str()));
  }

  std::string fontsDir_;
  bool ready_ = false;
};

}  // namespace

std::unique_ptr<FontCatalog> makeFontCatalog(const std::string& fontsDir) {
  return std::make_unique<FontconfigCatalog>(fontsDir);
}

}  // namespace engine
