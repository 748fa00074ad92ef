#include "game/scripts/gf_prueba.h"

#include <vector>

#include "engine/anim/motion.h"
#include "engine/anim/tween.h"
#include "game/palette.h"

namespace quobs {

namespace {

constexpr double kTextSize = 30;
constexpr double kPillPadW = 50;
constexpr double kPillPadH = 8;
constexpr double kPillAlpha = 0.9;
// The shake: out to each side and back, smaller each time, in equal steps.
constexpr double kShakeOffsets[] = {8, -8, 6, -6, 3, -3, 0};

}  // namespace

std::string quobsText(std::int64_t n) { return std::to_string(n) + " QUOBS"; }

QuobsTotales::QuobsTotales(engine::Group& parent, const std::string& font, std::int64_t total) {
  group_ = engine::Group::create(&parent);
  body_ = engine::Group::create(group_.get());
  body_->id = "quobs body";
  text_ = engine::make<engine::Text>(*body_, quobsText(total), 0, 0, font, kTextSize);
  text_->setFillColor(kInk);
  text_->id = "quobs";
  // The pill goes behind the text, sized from the text as measured now and never again.
  const double h = text_->height() + kPillPadH;
  pill_ = std::make_shared<engine::RoundedRect>(0, 0, text_->width() + kPillPadW, h, h / 2);
  pill_->alpha = kPillAlpha;
  body_->insert(0, pill_);
}

void QuobsTotales::setQuobsTotalesText(std::int64_t n) { text_->setText(quobsText(n)); }

void QuobsTotales::refuse(engine::TweenManager& tweens) {
  if (shake_) tweens.cancel(shake_);
  body_->x = 0;
  text_->setFillColor(kRefusedInk);
  std::vector<engine::Motion> steps;
  const double step = kRefusalMs / std::size(kShakeOffsets);
  for (double offset : kShakeOffsets) steps.push_back(engine::tween(body_, {.time = step, .x = offset}));
  steps.push_back(engine::call([text = text_] { text->setFillColor(kInk); }));
  shake_ = tweens.run(*body_, engine::sequence(std::move(steps)));
}

// Only shrinks: a pill 300 wide with a limit of 262 gets a scale of about 0.87, while a narrower
// one stays at 1. Scaling the group keeps text and pill in proportion.
void QuobsTotales::fitWidth(double maxWidth) {
  const double scale = pill_->width() > maxWidth ? maxWidth / pill_->width() : 1.0;
  group_->xScale = group_->yScale = scale;
}

std::unique_ptr<QuobsTotales> createQuobsTotales(engine::Group& parent, const std::string& font, std::int64_t total) {
  return std::make_unique<QuobsTotales>(parent, font, total);
}

}  // namespace quobs
