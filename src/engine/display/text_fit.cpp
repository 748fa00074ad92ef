#include "engine/display/text_fit.h"

namespace engine {

namespace {

struct Fit {
  Text& text;
  double room;

  void operator()(const SizeSteps& steps) const {
    for (double size : steps.sizes) {
      if (text.size() != size) text.setSize(size);
      if (text.width() < room) return;
    }
  }
  void operator()(const ShrinkByOne& shrink) const {
    for (double size = text.size(); text.width() > room && size > shrink.smallest; --size) text.setSize(size - 1);
  }
  void operator()(const Proportional&) const {
    if (text.width() > room) text.setSize(text.size() * room / text.width());
  }
};

}  // namespace

void fitText(Text& text, double room, const TextFit& policy) { std::visit(Fit{text, room}, policy); }

}  // namespace engine
