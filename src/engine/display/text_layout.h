#pragma once

#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// Lines of text in font: split at '\n', and with wrapPixels > 0 broken between words (a word wider
/// than the box alone is broken between characters) so that no line is wider than wrapPixels.
std::vector<std::string> layoutLines(TTF_Font* font, const std::string& text, int wrapPixels);

/// Byte length of the UTF-8 sequence that starts with lead.
int utf8Length(unsigned char lead);

}  // namespace engine
