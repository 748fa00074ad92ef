#include "engine/display/text_field.h"

namespace engine {

TextField::TextField(double x0, double y0, double w, double h, std::string font, double size)
    : w_(w), h_(h), font_(std::move(font)), size_(size) {
  x = x0;
  y = y0;
  fill_ = {0, 0, 0, 1};
}

void TextField::notify(EditPhase phase) {
  if (listener_) listener_(EditEvent{phase, text_});
}

}  // namespace engine
