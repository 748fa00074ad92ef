#include "game/scripts/game_hud.h"

#include "engine/anim/presets.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "game/palette.h"

namespace quobs {

namespace {

constexpr double kBoardWidth = 276;
// At this scale the 276 wide bar starts 2.76 units wide.
constexpr double kShrunk = 0.01;

}  // namespace

GameHud::GameHud(engine::App& app, engine::Group& parent, const std::string& font, int budget, int bonus,
                 std::function<void()> onPause, std::function<void()> sound, std::function<bool()> pauseInReach)
    : app_(app) {
  const double w = app.content().width;
  group_ = engine::Group::create(&parent);
  group_->y = kBarY;
  group_->id = "top bar";

  bar_ = engine::make<engine::RoundedRect>(*group_, w / 2, 0, kBoardWidth, 30, 15);
  bar_->setFillColor(kPaper);
  bar_->alpha = 0.5;
  bar_->xScale = kShrunk;

  budget_ = engine::make<engine::Text>(*group_, std::to_string(budget), w / 2 - 115, 0, font, 20);
  budget_->setFillColor(kInk);
  budget_->id = "budget";
  budget_->xScale = budget_->yScale = kShrunk;

  if (bonus > 0) {
    bonus_ = engine::make<engine::Text>(*group_, "+" + std::to_string(bonus), budget_->x + 22, 0, font, 16);
    bonus_->setFillColor(kBonusInk);
    bonus_->id = "bonus";
    bonus_->xScale = bonus_->yScale = kShrunk;
  }

  auto pill = engine::make<engine::RoundedRect>(*group_, w / 2, 0, 70, 30, 15);
  pill->setFillColor(kPaper);
  pill->alpha = 0.7;
  score_ = engine::make<engine::Text>(*group_, "0", w / 2, 0, font, 22);
  score_->setFillColor(kInk);
  score_->id = "score";

  pauseImage_ = engine::make<engine::Image>(*group_, "images/game/pause.png", 30, 30);
  pauseImage_->x = w / 2 + 118;
  pauseImage_->id = "pause";
  pauseImage_->xScale = pauseImage_->yScale = kShrunk;
  pause_ = PressButton::attach(*pauseImage_, std::move(onPause),
                               {.inReach = std::move(pauseInReach), .sound = std::move(sound)});
}

void GameHud::enter() {
  const engine::TweenParams grow{
      .time = 700, .delay = 700, .easing = engine::easing::outElastic, .xScale = 1.0, .yScale = 1.0};
  app_.tweens().run(
      *group_, engine::tween(bar_, {.time = 700, .delay = 500, .easing = engine::easing::outElastic, .xScale = 1.0}));
  for (const auto& shrunk :
       {std::shared_ptr<engine::DisplayObject>(budget_), std::shared_ptr<engine::DisplayObject>(pauseImage_),
        std::shared_ptr<engine::DisplayObject>(bonus_)}) {
    // The bonus label is null when the game began without a bonus, and is skipped here.
    if (shrunk) app_.tweens().run(*group_, engine::tween(shrunk, grow));
  }
}

void GameHud::showScore(int puntos) {
  score_->setText(std::to_string(puntos));
  app_.tweens().run(*group_, engine::presets::springBack(score_, 0.7, 1000), {.replace = true});
}

void GameHud::showBudget(int left) { budget_->setText(std::to_string(left)); }

void GameHud::showBonus(int left) {
  if (!bonus_) return;
  // The text is set before the check, so a bonus that runs out shrinks away reading "+0".
  bonus_->setText("+" + std::to_string(left));
  if (left > 0) return;
  // The entry's growth may still be running; the shrink wins.
  app_.tweens().run(*group_,
                    engine::sequence({engine::tween(bonus_, {.time = 200, .xScale = kShrunk, .yScale = kShrunk}),
                                      engine::call([label = bonus_.get()] { label->isVisible = false; })}),
                    {.replace = true});
}

// From 35 the group goes to -55; the 30 high bar then ends at -40, clear of the top edge.
engine::Motion GameHud::slideOut() const { return engine::tween(group_, {.time = 200, .y = -kBarY - 20}); }

engine::Motion GameHud::slideIn() const { return engine::tween(group_, {.time = 200, .y = kBarY}); }

}  // namespace quobs
