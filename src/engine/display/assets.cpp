#include "engine/display/assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <filesystem>

#include "engine/core/content_area.h"
#include "engine/core/log.h"
#include "engine/display/text_layout.h"

namespace engine {

Assets::Assets(std::string resourceDir, double scale)
    : dir_(std::move(resourceDir)), scale_(scale > 0 ? scale : 1), suffix_(imageSuffixFor(scale_)) {
  suffixFactor_ = suffix_ == "@4x" ? 4 : suffix_ == "@2x" ? 2 : 1;
  if (!TTF_WasInit() && TTF_Init() != 0) logLine(std::string("font system failed: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  FcInit();
  // Fonts shipped with the game are found by name like the system's.
  const std::string fonts = dir_ + "/fonts";
  std::error_code ec;
  if (std::filesystem::is_directory(fonts, ec))
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(fonts.c_str()));
}

Assets::~Assets() {
  for (auto& [path, loaded] : images_)
    if (loaded.surface) SDL_FreeSurface(loaded.surface);
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

Assets::Loaded& Assets::load(const std::string& path) {
  auto it = images_.find(path);
  if (it != images_.end() && (it->second.surface || !it->second.found)) return it->second;
  const bool seenBefore = it != images_.end();
  Loaded loaded;
  std::error_code ec;
  // The variant for this display when it exists, else the 1x file.
  if (!suffix_.empty()) {
    const std::string variant = dir_ + "/" + variantPath(path, suffix_);
    if (std::filesystem::exists(variant, ec)) {
      loaded.surface = IMG_Load(variant.c_str());
      loaded.factor = suffixFactor_;
    }
  }
  if (!loaded.surface) {
    loaded.surface = IMG_Load((dir_ + "/" + path).c_str());
    loaded.factor = 1;
  }
  loaded.found = loaded.surface != nullptr;
  if (loaded.surface) {
    loaded.width = loaded.surface->w;
    loaded.height = loaded.surface->h;
  } else if (!seenBefore) {
    logLine("image not found: " + path);
  }
  return images_[path] = loaded;
}

SDL_Surface* Assets::image(const std::string& path) { return load(path).surface; }

void Assets::release(const std::string& path) {
  auto it = images_.find(path);
  if (it == images_.end() || !it->second.surface) return;
  SDL_FreeSurface(it->second.surface);
  it->second.surface = nullptr;
}

double Assets::factorOf(const std::string& path) {
  auto it = images_.find(path);
  const Loaded& l = it != images_.end() && it->second.found ? it->second : load(path);
  return l.found ? l.factor : 1;
}

std::optional<TextSize> Assets::imageSize(const std::string& path) {
  auto it = images_.find(path);
  const Loaded& l = it != images_.end() && it->second.found ? it->second : load(path);
  if (!l.found) return std::nullopt;
  return TextSize{l.width / l.factor, l.height / l.factor};
}

std::string Assets::fontFile(const std::string& name) {
  auto it = fontFiles_.find(name);
  if (it != fontFiles_.end()) return it->second;
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  if (file.empty()) logLine("no font for " + name);
  fontFiles_[name] = file;
  return file;
}

TTF_Font* Assets::font(const std::string& name, int pixelSize) {
  pixelSize = std::max(1, pixelSize);
  const auto key = std::make_pair(name, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  const std::string file = fontFile(name);
  if (!file.empty()) {
    f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f) logLine("font " + file + " failed: " + TTF_GetError());
  }
  fonts_[key] = f;
  return f;
}

TextSize Assets::measureText(const std::string& name, double size, const std::string& text, double wrapWidth) {
  // Measured at the pixel size it is drawn at, so the box matches the drawing.
  const int px = static_cast<int>(std::lround(size * scale_));
  TTF_Font* f = font(name, px);
  if (!f) return {};
  const auto lines = layoutLines(f, text, wrapWidth > 0 ? static_cast<int>(wrapWidth * scale_) : 0);
  int widest = 0;
  for (const auto& line : lines) {
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(f, line.c_str(), &w, &h);
    widest = std::max(widest, w);
  }
  const int lineSkip = TTF_FontLineSkip(f);
  const int height = lines.empty() ? 0 : TTF_FontHeight(f) + lineSkip * static_cast<int>(lines.size() - 1);
  return {widest / scale_, height / scale_};
}

}  // namespace engine
