#include "engine/display/assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/content_area.h"
#include "engine/core/log.h"
#include "engine/display/text_layout.h"
#include "engine/display/transparent_edges.h"

namespace engine {

namespace {

const char* suffixOf(int factor) { return factor == 4 ? "@4x" : factor == 2 ? "@2x" : ""; }

}  // namespace

Assets::Assets(std::string resourceDir, double scale)
    : dir_(std::move(resourceDir)), scale_(scale > 0 ? scale : 1), catalog_(makeFontCatalog(dir_ + "/fonts")) {
  if (!TTF_WasInit() && TTF_Init() != 0) logLine(std::string("font system failed: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

Assets::~Assets() {
  for (auto& [path, file] : images_)
    for (auto& [factor, variant] : file.variants)
      if (variant.surface) SDL_FreeSurface(variant.surface);
  // The catalogue's fallbacks may hold fonts of their own: they go before the font system.
  fallbacks_.clear();
  catalog_.reset();
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

std::string Assets::fileOf(const std::string& path, int factor) const {
  return dir_ + "/" + variantPath(path, suffixOf(factor));
}

// The record is inserted before the disk checks, so the early returns leave found false in the
// cache and later calls neither search nor log again. The reference stays valid while other paths
// are added, since a std::map does not move its elements and nothing erases from images_.
Assets::File& Assets::probe(const std::string& path) {
  auto it = images_.find(path);
  if (it != images_.end()) return it->second;
  File& file = images_[path];
  std::error_code ec;
  auto isFile = [&](int factor) { return std::filesystem::is_regular_file(fileOf(path, factor), ec); };
  file.files = {isFile(1), isFile(2), isFile(4)};
  if (!file.files.any()) {
    logLine("image not found: " + path);
    return file;
  }
  // The 1x size from the smallest file there is, read from its header; a file of another format
  // is decoded once to learn it.
  const int factor = file.files.x1 ? 1 : file.files.x2 ? 2 : 4;
  const std::string name = fileOf(path, factor);
  std::optional<FilePixels> size = readImageHeaderSize(name);
  if (!size) {
    if (SDL_Surface* s = IMG_Load(name.c_str())) {
      size = FilePixels{s->w, s->h};
      SDL_FreeSurface(s);
    }
  }
  if (!size) {
    logLine("image unreadable: " + variantPath(path, suffixOf(factor)) + ": " + IMG_GetError());
    return file;
  }
  file.found = true;
  // With only a @2x file 101 pixels wide, 101 / 2 = 50.5 rounds to 51. A @4x file 1 pixel wide
  // gives 0.25, which rounds to 0 and is raised to 1, so variantForSize() never divides by zero.
  file.width = std::max(1, static_cast<int>(std::lround(static_cast<double>(size->width) / factor)));
  file.height = std::max(1, static_cast<int>(std::lround(static_cast<double>(size->height) / factor)));
  return file;
}

std::optional<TextSize> Assets::imageSize(const std::string& path) {
  const File& file = probe(path);
  if (!file.found) return std::nullopt;
  return TextSize{static_cast<double>(file.width), static_cast<double>(file.height)};
}

// Turns the drawn ratio into display pixels per natural unit: 1.5 on a display of scale 2 asks for
// 3. A negative ratio counts as 0.
int Assets::variantFor(const std::string& path, double drawnPerNatural) {
  const File& file = probe(path);
  if (!file.found) return 0;
  return chooseVariant(std::max(drawnPerNatural, 0.0) * scale_, scale_, file.files);
}

int Assets::variantForSize(const std::string& path, double w, double h) {
  const File& file = probe(path);
  if (!file.found) return 0;
  if (w <= 0 || h <= 0) return variantFor(path);
  // The more stretched axis decides, so neither runs short of pixels: a 100 x 50 image drawn at
  // 150 x 100 has ratios 1.5 and 2, and 2 is used.
  return variantFor(path, std::max(w / file.width, h / file.height));
}

SDL_Surface* Assets::image(const std::string& path, int factor) {
  File& file = probe(path);
  const bool exists = (factor == 1 && file.files.x1) || (factor == 2 && file.files.x2) || (factor == 4 && file.files.x4);
  if (!file.found || !exists) return nullptr;
  Variant& v = file.variants[factor];
  if (v.surface || v.failed) return v.surface;
  if (!v.bytes.empty()) {
    SDL_RWops* rw = SDL_RWFromConstMem(v.bytes.data(), static_cast<int>(v.bytes.size()));
    v.surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  } else {
    v.surface = IMG_Load(fileOf(path, factor).c_str());
  }
  v.surface = bleedIntoTransparent(v.surface);
  if (!v.surface) {
    v.failed = true;
    logLine("image unreadable: " + variantPath(path, suffixOf(factor)) + ": " + IMG_GetError());
  }
  return v.surface;
}

bool Assets::preload(const std::string& path, double w, double h) {
  const int factor = variantForSize(path, w, h);
  if (factor == 0) return false;
  // A nonzero factor means probe() has already stored this path, so the lookup finds its record;
  // only the variant may be new.
  Variant& v = images_[path].variants[factor];
  if (v.surface || v.textured || !v.bytes.empty()) return true;
  const std::string name = fileOf(path, factor);
  // Opening at the end makes tellg() give the file's size; a file that does not open gets -1 and
  // takes the failure path below.
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size > 0) {
    v.bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(v.bytes.data()), size);
  }
  if (size <= 0 || !in) {
    logLine("image unreadable: " + variantPath(path, suffixOf(factor)));
    // Swapping with an empty vector gives the memory back, and empty bytes send a later image() to
    // the file.
    std::vector<unsigned char>().swap(v.bytes);
    return false;
  }
  return true;
}

// Any surface pointer image() returned for this variant is invalid afterwards. The textured mark
// stays set, so preload() leaves the variant alone from then on.
void Assets::release(const std::string& path, int factor) {
  auto it = images_.find(path);
  if (it == images_.end()) return;
  auto v = it->second.variants.find(factor);
  if (v == it->second.variants.end()) return;
  if (v->second.surface) SDL_FreeSurface(v->second.surface);
  v->second.surface = nullptr;
  std::vector<unsigned char>().swap(v->second.bytes);
  v->second.textured = true;
}

bool Assets::isDecoded(const std::string& path, int factor) const {
  auto it = images_.find(path);
  if (it == images_.end()) return false;
  auto v = it->second.variants.find(factor);
  return v != it->second.variants.end() && v->second.surface;
}

// Bytes still count after their variant is decoded, until release() drops them.
std::size_t Assets::heldBytes() const {
  std::size_t total = 0;
  for (const auto& [path, file] : images_)
    for (const auto& [factor, variant] : file.variants) total += variant.bytes.size();
  return total;
}

std::string Assets::fontFile(const std::string& name) { return fontMatch(name).file; }

const FontFace& Assets::fontMatch(const std::string& name) {
  auto it = fontFiles_.find(name);
  if (it != fontFiles_.end()) return it->second;
  FontFace found = catalog_->match(name);
  if (found.file.empty()) logLine("no font for " + name);
  return fontFiles_[name] = found;
}

const std::vector<FontCatalog::Fallback>& Assets::fallbacks(const std::string& name) {
  auto it = fallbacks_.find(name);
  if (it != fallbacks_.end()) return it->second;
  return fallbacks_[name] = catalog_->fallbacks(name);
}

TTF_Font* Assets::open(const FontFace& match, int pixelSize) {
  if (match.file.empty()) return nullptr;
  pixelSize = std::max(1, pixelSize);
  const auto key = std::make_tuple(match.file, match.index, match.embolden, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(match.file.c_str(), pixelSize, match.index);
  if (!f) logLine("font " + match.file + " failed: " + TTF_GetError());
  // As other text stacks do with fontconfig's answer: a family with no bold face gets a
  // synthetic one rather than the regular face again.
  if (f && match.embolden) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  fonts_[key] = f;
  return f;
}

TTF_Font* Assets::font(const std::string& name, int pixelSize) { return open(fontMatch(name), pixelSize); }

TTF_Font* Assets::fallbackFont(const std::string& name, int pixelSize, char32_t c) {
  const auto key = std::make_pair(name, c);
  auto it = fallbackFor_.find(key);
  if (it == fallbackFor_.end()) {
    const auto& list = fallbacks(name);
    int found = -1;
    for (std::size_t i = 0; i < list.size() && found < 0; ++i)
      if (list[i].has(c)) found = static_cast<int>(i);
    it = fallbackFor_.emplace(key, found).first;
  }
  return it->second < 0 ? nullptr : open(fallbacks(name)[it->second].face, pixelSize);
}

Faces Assets::faces(const std::string& name, int pixelSize) {
  return {font(name, pixelSize), [this, name, pixelSize](char32_t c) { return fallbackFont(name, pixelSize, c); }};
}

void Assets::forgetMissing() {
  std::erase_if(images_, [](const auto& entry) { return !entry.second.files.any(); });
  std::erase_if(fontFiles_, [](const auto& entry) { return entry.second.file.empty(); });
  std::erase_if(fonts_, [](const auto& entry) { return !entry.second; });
  fallbackFor_.clear();
  fallbacks_.clear();
  ++generation_;
}

TextSize Assets::measureText(const std::string& name, double size, const std::string& text, double wrapWidth) {
  // Measured at the pixel size it is drawn at, so the box matches the drawing.
  const int px = static_cast<int>(std::lround(size * scale_));
  const Faces written = faces(name, px);
  TTF_Font* f = written.own;
  if (!f) return {};
  const auto lines = layoutLines(written, text, wrapWidth > 0 ? static_cast<int>(wrapWidth * scale_) : 0);
  int widest = 0;
  for (const auto& line : lines)
    if (!line.empty()) widest = std::max(widest, lineWidth(written, line));
  const int lineSkip = TTF_FontLineSkip(f);
  const int height = lines.empty() ? 0 : TTF_FontHeight(f) + lineSkip * static_cast<int>(lines.size() - 1);
  return {widest / scale_, height / scale_};
}

}  // namespace engine
