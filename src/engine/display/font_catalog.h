#pragma once
// Where font names ("Family", "Family:bold", "A,B,C") lead: the face that writes a name and, for
// characters it lacks, the faces to try in order. The desktop asks fontconfig; the browser, which
// has none, reads the list of faces shipped with the page.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A face in a font file.
struct FontFace {
  std::string file;
  int index = 0;  // the face's place in a font collection file
  bool embolden = false;  // a bold asked of a family without one: drawn emboldened
};

class FontCatalog {
 public:
  struct Fallback {
    FontFace face;
    /// Whether the face has a character.
    std::function<bool(char32_t)> has;
  };
  virtual ~FontCatalog() = default;
  /// The face that writes name; an empty file when none does.
  virtual FontFace match(const std::string& name) = 0;
  /// The faces that write what name's face lacks, in the order to try them.
  virtual std::vector<Fallback> fallbacks(const std::string& name) = 0;
};

/// This platform's catalogue; fontsDir holds the fonts shipped with the game.
std::unique_ptr<FontCatalog> makeFontCatalog(const std::string& fontsDir);

}  // namespace engine
