#include "game/scripts/game_flash.h"

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/display/group.h"
#include "game/palette.h"
#include "game/rules/tabla_partida.h"

namespace quobs {

GameFlash::GameFlash(engine::App& app, engine::Group& parent, TablaPartida& tally) : app_(app), tally_(tally) {
  const double w = app.content().width;
  const double h = app.content().height;
  layer_ = std::make_shared<engine::Rect>(w / 2, h / 2, w, h);
  parent.insert(0, layer_);
  layer_->setFillColor(kPaper);
  layer_->alpha = 0;
  layer_->id = "flash";
}

void GameFlash::flashCombo() { flash(kPaper, 0.7, false); }
void GameFlash::flashBomb() { flash(kAlarmRed, 0.6, true); }
void GameFlash::flashError() { flash(kAlarmRed, 0.5, true); }

void GameFlash::flash(engine::Color colour, double alpha, bool blocks) {
  // A fade still running gives way and lifts its block first; then this flash sets its own.
  auto lift = [&tally = tally_, blocks] {
    if (blocks) tally.isBlock = false;
  };
  app_.tweens().run(*layer_, engine::tween(layer_, {.time = 500, .delay = 100, .alpha = 0.0}),
                    {.onComplete = lift, .onCancel = lift, .replace = true});
  layer_->setFillColor(colour);
  layer_->alpha = alpha;
  if (blocks) tally_.isBlock = true;
}

}  // namespace quobs
