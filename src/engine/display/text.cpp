#include "engine/display/text.h"

#include "engine/display/assets.h"
#include "engine/display/damage.h"
#include "engine/display/renderer.h"
#include "engine/display/stage.h"

namespace engine {

Text::Text(std::string text, double x0, double y0, std::string font, double size, double wrapWidth, Align align)
    : text_(std::move(text)), font_(std::move(font)), size_(size), wrap_(wrapWidth), align_(align) {
  x = x0;
  y = y0;
  fill_ = {0, 0, 0, 1};
  keyContent();
}

void Text::keyContent() { contentKey_ = Fingerprint().add(text_).add(font_).value(); }

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  keyContent();
  measured_ = false;
}

void Text::setSize(double size) {
  size_ = size;
  measured_ = false;
}

void Text::measure() const {
  Assets* assets = stage() ? stage()->assets() : nullptr;
  if (!assets) {
    mw_ = mh_ = 0;
    return;
  }
  if (measured_ && measuredUnder_ == assets->generation()) return;
  const TextSize s = assets->measureText(font_, size_, text_, wrap_);
  mw_ = wrap_ > 0 ? wrap_ : s.width;
  mh_ = s.height;
  measured_ = true;
  measuredUnder_ = assets->generation();
}

double Text::width() const {
  measure();
  return mw_;
}

double Text::height() const {
  measure();
  return mh_;
}

void Text::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }

void Text::describe(Description& out) const { out.text = text(); }

}  // namespace engine
