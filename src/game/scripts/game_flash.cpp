#include "game/scripts/game_flash.h"

#include "engine/app/app.h"
#include "engine/display/group.h"
#include "game/rules/tabla_partida.h"

namespace quobs {

GameFlash::GameFlash(engine::App& app, engine::Group& parent, TablaPartida& tally) : app_(app), tally_(tally) {
  const double w = app.content().width;
  const double h = app.content().height;
  layer_ = std::make_shared<engine::Rect>(w / 2, h / 2, w, h);
  parent.insert(0, layer_);
  layer_->setFillColor(1, 1, 1);
  layer_->alpha = 0;
  layer_->id = "flash";
}

void GameFlash::flashCombo() { flash(1, 1, 1, 0.7, false); }
void GameFlash::flashBomb() { flash(1, 0, 0, 0.6, true); }
void GameFlash::flashError() { flash(1, 0, 0, 0.5, true); }

void GameFlash::flash(float r, float g, float b, double alpha, bool blocks) {
  if (fade_) {
    app_.tweens().cancel(fade_);
    // The cancelled fade will never lift its block; the new flash sets its own.
    tally_.isBlock = false;
  }
  layer_->setFillColor(r, g, b);
  layer_->alpha = alpha;
  if (blocks) tally_.isBlock = true;
  engine::TweenParams p;
  p.delay = 100;
  p.time = 500;
  p.alpha = 0.0;
  p.onComplete = [this, blocks] {
    fade_ = 0;
    if (blocks) tally_.isBlock = false;
  };
  fade_ = app_.tweens().to(layer_, std::move(p));
}

}  // namespace quobs
