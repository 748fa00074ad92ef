#include "engine/display/text_field.h"

#include "engine/display/damage.h"
#include "engine/display/renderer.h"

namespace engine {

TextField::TextField(double x0, double y0, double w, double h, std::string font, double size)
    : w_(w), h_(h), font_(std::move(font)), size_(size) {
  x = x0;
  y = y0;
  fill_ = {0, 0, 0, 1};
  // The keyboard reaches a field like any control: Enter on the ringed field begins editing.
  focusable = true;
  keyContent();
}

void TextField::keyContent() {
  contentKey_ = Fingerprint().add(text_).add(composition_).add(placeholder_).add(font_).value();
}

void TextField::notify(EditPhase phase) {
  // The event carries its own copy of the text.
  if (listener_) listener_(EditEvent{phase, text_});
}

void TextField::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }

void TextField::describe(Description& out) const { out.text = text(); }

}  // namespace engine
