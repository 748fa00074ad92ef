/*
 * Draws an amount of QUOBS as black text on a rounded pill. The text can change later while the
 * pill keeps its first width.
 */
#include "game/scripts/gf_prueba.h"

namespace quobs {

namespace {

constexpr double kTextSize = 30;
constexpr double kPillPadW = 50;
constexpr double kPillPadH = 8;
constexpr double kPillAlpha = 0.9;

}  // namespace

std::string quobsText(std::int64_t n) { return std::to_string(n) + " QUOBS"; }

QuobsTotales::QuobsTotales(engine::Group& parent, const std::string& font, std::int64_t total) {
  group_ = engine::Group::create(&parent);
  text_ = engine::make<engine::Text>(*group_, quobsText(total), 0, 0, font, kTextSize);
  text_->setFillColor(0, 0, 0);
  text_->id = "quobs";
  // The pill goes behind the text, sized from the text as measured now and never again.
  const double h = text_->height() + kPillPadH;
  pill_ = std::make_shared<engine::RoundedRect>(0, 0, text_->width() + kPillPadW, h, h / 2);
  pill_->alpha = kPillAlpha;
  // The text was added first, so index 0 places the pill behind it.
  group_->insert(0, pill_);
}

void QuobsTotales::setQuobsTotalesText(std::int64_t n) { text_->setText(quobsText(n)); }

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
