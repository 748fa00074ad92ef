/*
 * Measures the text anew at each size; a width equal to limit counts as too wide.
 */
#include "game/scripts/utiles/fit_text.h"

namespace quobs {

void fitText(engine::Text& text, std::initializer_list<double> sizes, double limit) {
  for (double size : sizes) {
    text.setSize(size);
    if (text.width() < limit) return;
  }
}

}  // namespace quobs
