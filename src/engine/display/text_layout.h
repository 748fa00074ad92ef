#pragma once

#include <string>
#include <vector>

#include "engine/display/text_runs.h"

namespace engine {

/// Lines of text written with faces: split at '\n', and with wrapPixels > 0 broken between words (a
/// word wider than the box alone is broken between characters) so that no line is wider than
/// wrapPixels as lineWidth measures it.
std::vector<std::string> layoutLines(const Faces& faces, const std::string& text, int wrapPixels);

}  // namespace engine
