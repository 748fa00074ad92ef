#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display/font_catalog.h"
#include "engine/display/image_variant.h"
#include "engine/display/text_runs.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// Size of a text as laid out, in content units.
struct TextSize {
  double width = 0, height = 0;
};

/// Finds and loads what the display draws: image files and fonts named as fontconfig names them
/// (resolved by the platform's FontCatalog), opened with SDL_ttf at the display's pixel size.
///
/// An image path names its 1x file; its "@2x"/"@4x" variants are chosen per drawn size
/// (chooseVariant): the smallest that covers the pixels drawn, never above the display's own. Sizes
/// come from the files' headers, so asking for one decodes nothing. A variant is decoded when first
/// asked for and kept until the renderer has made its texture (release()); a preloaded variant keeps
/// the file's compressed bytes in memory instead, so its first decode reads no file. A missing file
/// logs once.
class Assets {
 public:
  /// Assets under resourceDir for a display of scale pixels per content unit.
  Assets(std::string resourceDir, double scale);
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  double scale() const { return scale_; }
  const std::string& resourceDir() const { return dir_; }

  /// The 1x size of path in content units (a variant's size divided by its factor); nullopt when missing.
  std::optional<TextSize> imageSize(const std::string& path);
  /// Variant factor (1, 2 or 4) for path drawn at `drawnPerNatural` content units per unit of its 1x
  /// size (1 = its own size); 0 when missing.
  int variantFor(const std::string& path, double drawnPerNatural = 1);
  /// Variant factor for path drawn at w x h content units; 0 when missing.
  int variantForSize(const std::string& path, double w, double h);

  /// The decoded pixels of variant factor of path (from the held bytes when preloaded); null when
  /// missing or undecodable.
  SDL_Surface* image(const std::string& path, int factor);
  /// The decoded pixels of path at its own size's variant; null when missing.
  SDL_Surface* image(const std::string& path) { return image(path, variantFor(path)); }
  /// Reads the file of the variant that w x h needs (w or h <= 0: its own size) into memory, still
  /// compressed, so that its first decode reads no file; false when missing. A variant already
  /// decoded, held or handed to a texture is not read again.
  bool preload(const std::string& path, double w = 0, double h = 0);
  /// Frees the decoded pixels and held bytes of variant factor of path once a texture holds them
  /// (sizes stay known); a later image() reads the file again.
  void release(const std::string& path, int factor);

  /// True while variant factor of path is decoded.
  bool isDecoded(const std::string& path, int factor) const;
  /// Compressed bytes held in memory for preloaded variants, in total.
  std::size_t heldBytes() const;

  /// File of the font fontconfig matches for name ("" when none).
  std::string fontFile(const std::string& name);
  /// The font name at pixelSize pixels; null when it cannot be opened. A face that fontconfig
  /// says to embolden (a bold asked of a family without one) is drawn emboldened.
  TTF_Font* font(const std::string& name, int pixelSize);
  /// The faces that write font name at pixelSize: its own (font()) and, for a character it lacks,
  /// the first face of fontconfig's fallback list for name that has the character.
  Faces faces(const std::string& name, int pixelSize);
  /// Size of text laid out in font name at size content units, wrapped at wrapWidth (0: one line per
  /// '\n'-separated line).
  TextSize measureText(const std::string& name, double size, const std::string& text, double wrapWidth);

  /// Forgets what it learnt of files that were not there (images, fonts and the fallbacks' faces),
  /// for files that arrive after the start (the browser's later package): the next ask looks again.
  void forgetMissing();
  /// Counts forgetMissing() calls, so a cache built on these answers knows to drop what it made of
  /// missing files.
  std::uint64_t generation() const { return generation_; }

 private:
  struct Variant {
    SDL_Surface* surface = nullptr;
    std::vector<unsigned char> bytes;  // the file as stored, when preloaded
    bool textured = false;             // released to a texture: the renderer holds the pixels
    bool failed = false;               // the file did not decode; logged once
  };
  struct File {
    bool found = false;
    VariantFiles files;
    int width = 0, height = 0;  // of the 1x image, in pixels
    std::map<int, Variant> variants;
  };
  File& probe(const std::string& path);
  std::string fileOf(const std::string& path, int factor) const;
  std::string dir_;
  double scale_;
  std::map<std::string, File> images_;
  const FontFace& fontMatch(const std::string& name);
  const std::vector<FontCatalog::Fallback>& fallbacks(const std::string& name);
  TTF_Font* open(const FontFace& match, int pixelSize);
  TTF_Font* fallbackFont(const std::string& name, int pixelSize, char32_t c);
  std::unique_ptr<FontCatalog> catalog_;
  std::map<std::string, FontFace> fontFiles_;
  std::map<std::string, std::vector<FontCatalog::Fallback>> fallbacks_;
  // Which fallback writes a character of a font name: its place in fallbacks_, -1 for none.
  std::map<std::pair<std::string, char32_t>, int> fallbackFor_;
  std::map<std::tuple<std::string, int, bool, int>, TTF_Font*> fonts_;  // file, index, embolden, pixels
  std::uint64_t generation_ = 0;
};

}  // namespace engine
