#include "game/scripts/game_hud.h"

#include "engine/app/app.h"

namespace quobs {

namespace {

constexpr double kBoardWidth = 276;
constexpr double kShrunk = 0.01;

engine::TweenParams grow(double delay) {
  engine::TweenParams p;
  p.delay = delay;
  p.time = 700;
  p.easing = engine::easing::outElastic;
  p.xScale = 1.0;
  p.yScale = 1.0;
  return p;
}

}  // namespace

GameHud::GameHud(engine::App& app, engine::Group& parent, const std::string& font, int budget, int bonus,
                 std::function<void()> onPause, std::function<void()> sound)
    : app_(app) {
  const double w = app.content().width;
  group_ = engine::Group::create(&parent);
  group_->y = kBarY;
  group_->id = "top bar";

  bar_ = engine::make<engine::RoundedRect>(*group_, w / 2, 0, kBoardWidth, 30, 15);
  bar_->setFillColor(1, 1, 1);
  bar_->alpha = 0.5;
  bar_->xScale = kShrunk;

  budget_ = engine::make<engine::Text>(*group_, std::to_string(budget), w / 2 - 115, 0, font, 20);
  budget_->setFillColor(0, 0, 0);
  budget_->id = "budget";
  budget_->xScale = budget_->yScale = kShrunk;

  if (bonus > 0) {
    bonus_ = engine::make<engine::Text>(*group_, "+" + std::to_string(bonus), budget_->x + 22, 0, font, 16);
    bonus_->setFillColor(0.4f, 0.4f, 0.4f);
    bonus_->id = "bonus";
    bonus_->xScale = bonus_->yScale = kShrunk;
  }

  auto pill = engine::make<engine::RoundedRect>(*group_, w / 2, 0, 70, 30, 15);
  pill->setFillColor(1, 1, 1);
  pill->alpha = 0.7;
  score_ = engine::make<engine::Text>(*group_, "0", w / 2, 0, font, 22);
  score_->setFillColor(0, 0, 0);
  score_->id = "score";

  pauseImage_ = engine::make<engine::Image>(*group_, "images/game/pause.png", 30, 30);
  pauseImage_->x = w / 2 + 118;
  pauseImage_->id = "pause";
  pauseImage_->xScale = pauseImage_->yScale = kShrunk;
  pause_ = PressButton::attach(*pauseImage_, std::move(onPause), std::move(sound));
}

void GameHud::enter() {
  engine::TweenParams widen;
  widen.delay = 500;
  widen.time = 700;
  widen.easing = engine::easing::outElastic;
  widen.xScale = 1.0;
  app_.tweens().to(bar_, widen);
  app_.tweens().to(budget_, grow(700));
  if (bonus_) app_.tweens().to(bonus_, grow(700));
  app_.tweens().to(pauseImage_, grow(700));
}

void GameHud::showScore(int puntos) {
  score_->setText(std::to_string(puntos));
  if (pop_) app_.tweens().cancel(pop_);
  score_->xScale = score_->yScale = 0.7;
  engine::TweenParams p;
  p.time = 1000;
  p.easing = engine::easing::outElastic;
  p.xScale = 1.0;
  p.yScale = 1.0;
  p.onComplete = [this] { pop_ = 0; };
  pop_ = app_.tweens().to(score_, std::move(p));
}

void GameHud::showBudget(int left) { budget_->setText(std::to_string(left)); }

void GameHud::showBonus(int left) {
  if (!bonus_) return;
  bonus_->setText("+" + std::to_string(left));
  if (left > 0) return;
  // The entry's growth may still be running; the shrink wins.
  app_.tweens().cancelAll(*bonus_);
  engine::TweenParams p;
  p.time = 200;
  p.xScale = kShrunk;
  p.yScale = kShrunk;
  p.onComplete = [b = std::weak_ptr<engine::Text>(bonus_)] {
    if (auto label = b.lock()) label->isVisible = false;
  };
  app_.tweens().to(bonus_, std::move(p));
}

void GameHud::slideOut() {
  app_.tweens().cancelAll(*group_);
  engine::TweenParams p;
  p.time = 200;
  p.y = -kBarY - 20;
  app_.tweens().to(group_, std::move(p));
}

void GameHud::slideIn() {
  app_.tweens().cancelAll(*group_);
  engine::TweenParams p;
  p.time = 200;
  p.y = kBarY;
  app_.tweens().to(group_, std::move(p));
}

}  // namespace quobs
