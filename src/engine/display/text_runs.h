#pragma once

#include <functional>
#include <string>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// The faces one named font writes with: its own, and for a character the own face lacks the face
/// that has it (fontconfig's fallback list; null when no face has it).
struct Faces {
  TTF_Font* own = nullptr;
  std::function<TTF_Font*(char32_t)> forMissing;
};

/// A stretch of one line written in one face and one direction.
struct TextRun {
  TTF_Font* face = nullptr;
  std::string text;
  bool rightToLeft = false;
};

/// A line cut where the face that has its characters changes, or where the writing turns between
/// left-to-right and right-to-left (Arabic, Hebrew). Every character the own face has is written in
/// it; blanks and combining marks stay with the run before them. Runs are in reading order.
std::vector<TextRun> textRuns(const Faces& faces, const std::string& line);

/// Width in pixels of a line as renderLine writes it.
int lineWidth(const Faces& faces, const std::string& line);

/// The line in white on a transparent surface of the own face's height, each run in its face at
/// the own face's baseline, right-to-left runs shaped as such and a right-to-left line's runs laid
/// from the right. A line the own face writes whole is exactly the own face's rendering. Null for an
/// empty line or without a face; the caller frees it.
SDL_Surface* renderLine(const Faces& faces, const std::string& line);

/// Characters of a line that no face of its runs has: each would be drawn as the missing-glyph box.
int missingGlyphs(const Faces& faces, const std::string& line);

}  // namespace engine
