#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// Size of a text as laid out, in content units.
struct TextSize {
  double width = 0, height = 0;
};

/// Finds and loads what the display draws: image files (with the "@2x"/"@4x" variant for the display
/// scale) and fonts named for fontconfig, opened with SDL_ttf at the display's pixel size. An image is
/// decoded once and kept until the renderer has made its texture (release()); a missing file logs once.
class Assets {
 public:
  /// Assets under resourceDir for a display of scale pixels per content unit.
  Assets(std::string resourceDir, double scale);
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  double scale() const { return scale_; }
  const std::string& resourceDir() const { return dir_; }

  /// The decoded image for path (the variant when present); null when missing.
  SDL_Surface* image(const std::string& path);
  /// The 1x size of path in content units (a variant's size divided by its factor); nullopt when missing.
  std::optional<TextSize> imageSize(const std::string& path);
  /// Decodes path now so a later first draw does not wait; false when missing.
  bool preload(const std::string& path) { return image(path) != nullptr; }
  /// Variant factor (1, 2 or 4) of the image loaded for path; 1 when missing.
  double factorOf(const std::string& path);
  /// Frees the decoded pixels of path once a texture holds them (sizes stay known); a later image()
  /// decodes the file again.
  void release(const std::string& path);

  /// File of the font fontconfig matches for name ("" when none).
  std::string fontFile(const std::string& name);
  /// The font name at pixelSize pixels; null when it cannot be opened.
  TTF_Font* font(const std::string& name, int pixelSize);
  /// Size of text laid out in font name at size content units, wrapped at wrapWidth (0: one line per
  /// '\n'-separated line).
  TextSize measureText(const std::string& name, double size, const std::string& text, double wrapWidth);

 private:
  struct Loaded {
    SDL_Surface* surface = nullptr;
    double factor = 1;  // variant pixels per 1x pixel
    bool found = false;
    int width = 0, height = 0;  // of the decoded file, kept after release
  };
  Loaded& load(const std::string& path);
  std::string dir_;
  double scale_;
  std::map<std::string, Loaded> images_;
  std::map<std::string, std::string> fontFiles_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::string suffix_;
  double suffixFactor_;
};

}  // namespace engine
