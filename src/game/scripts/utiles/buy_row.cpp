#include "game/scripts/utiles/buy_row.h"

#include "engine/anim/presets.h"
#include "engine/anim/tween.h"
#include "engine/display/shapes.h"
#include "engine/display/text_fit.h"
#include "game/palette.h"

namespace quobs {

namespace {

constexpr double kRowHeight = 44;
constexpr double kRowAlpha = 0.7;
constexpr double kTabWidth = 200;
constexpr double kTabAlpha = 0.8;
// The part of the row on screen starts at the icon; these are places in the row's own units.
constexpr double kIconX = 2;
constexpr double kTextX = 56;
constexpr double kToggleX = 98;
// The tab's lines end this far inside its right edge.
constexpr double kTabTextRight = kTabWidth / 2 - 12;
// The name under the count keeps clear of the toggle: at this width or wider it is written small.
constexpr double kLabelRoom = 60;
constexpr double kLabelSmallSize = 8;

}  // namespace

BuyRow::BuyRow(engine::Group& parent, const std::string& font, const BuyRowLook& look) {
  group_ = engine::Group::create(&parent);

  tab_ = engine::Group::create(group_.get());
  tab_->id = look.tabId;
  tab_->x = kTabClosedX;
  tab_->alpha = 0;
  auto back = engine::make<engine::Image>(*tab_, "images/menu/bg_rounded.png", kTabWidth, kRowHeight);
  back->alpha = kTabAlpha;
  line1_ = engine::make<engine::Text>(*tab_, look.line1, 0, -9, font, 14);
  line1_->setFillColor(kInk);
  line2_ = engine::make<engine::Text>(*tab_, look.line2, 0, 9, font, 14);
  line2_->setFillColor(kInk);
  line2_->id = look.priceId;
  placeRight(*line1_, -9);
  placeRight(*line2_, 9);
  auto front = engine::make<engine::Image>(*tab_, "images/menu/bg_mas.png", kTabWidth, kRowHeight);
  front->setFillColor(static_cast<float>(look.tabTint.r), static_cast<float>(look.tabTint.g),
                      static_cast<float>(look.tabTint.b));

  row_ = engine::Group::create(group_.get());
  row_->id = look.rowId;
  auto pill = engine::make<engine::RoundedRect>(*row_, 0, 0, 2 * kHalfWidth, kRowHeight, kRowHeight / 2);
  pill->setFillColor(static_cast<float>(look.color.r), static_cast<float>(look.color.g),
                     static_cast<float>(look.color.b));
  pill->alpha = kRowAlpha;
  auto icon = engine::make<engine::Image>(*row_, look.icon, look.iconWidth, look.iconHeight);
  icon->x = kIconX;
  count_ = engine::make<engine::Text>(*row_, look.count, kTextX, -8, font, 18);
  count_->setFillColor(kInk);
  count_->id = look.countId;
  label_ = engine::make<engine::Text>(*row_, look.label, kTextX, 12, font, look.labelSize);
  label_->setFillColor(kInk);
  label_->id = look.rowId + " name";
  engine::fitText(*label_, kLabelRoom, engine::SizeSteps{{label_->size(), kLabelSmallSize}});
  toggle_ = engine::make<engine::Image>(*row_, "images/menu/plus.png", 22, 20);
  toggle_->x = kToggleX;
  toggle_->id = look.rowId + " toggle";
}

void BuyRow::placeRight(engine::Text& text, double y) {
  text.x = kTabTextRight - text.width() / 2;
  text.y = y;
}

void BuyRow::setCount(const std::string& text) { count_->setText(text); }

void BuyRow::setLine1(const std::string& text) {
  line1_->setText(text);
  line1_->isVisible = !text.empty();
  placeRight(*line1_, -9);
}

void BuyRow::setLine2(const std::string& text, double size, double dy) {
  line2_->setText(text);
  // The size is set before placing, since it changes the width. A dy of 3 puts the line at y = 6.
  line2_->setSize(size);
  placeRight(*line2_, 9 - dy);
}

void BuyRow::open(engine::TweenManager& tweens, const engine::Owner& owner, double ms, engine::Easing easing,
                  std::function<void()> done) {
  slideTab(tweens, owner, ms, easing, 180, kTabOpenX, 1.0, std::move(done));
}

void BuyRow::close(engine::TweenManager& tweens, const engine::Owner& owner, double ms, engine::Easing easing,
                   std::function<void()> done) {
  slideTab(tweens, owner, ms, easing, 0, kTabClosedX, 0.0, std::move(done));
}

void BuyRow::slideTab(engine::TweenManager& tweens, const engine::Owner& owner, double ms, engine::Easing easing,
                      double rotation, double x, double alpha, std::function<void()> done) {
  toggle_->rotation = rotation;
  engine::TweenParams p;
  p.time = ms;
  p.easing = easing;
  p.x = x;
  p.alpha = alpha;
  p.owner = &owner;
  // A new slide takes the place of one still running on the tab, so opening and closing do not
  // pull against each other.
  p.replace = true;
  p.onComplete = std::move(done);
  tweens.to(tab_, std::move(p));
}

void BuyRow::bounce(engine::TweenManager& tweens, const engine::Owner& owner) {
  tweens.run(owner, engine::presets::springBack(row_, 0.8, 1000), {.replace = true});
}

}  // namespace quobs
