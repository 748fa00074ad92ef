#include "game/scripts/record_individual.h"

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "game/rules/partida.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"

namespace quobs {

namespace {

constexpr double kBackX = 40;
constexpr double kBackY = 40;

}  // namespace

void RecordIndividual::create() {
  const GlobalRow& global = database().getGlobal();
  const bool timeMode = context().modo.value_or(kModoVudOvir) == kModoVezOzu;
  value_ = (timeMode ? global.record_time : global.record_move).value_or(0);
  circle_ = recordCircle(text("store", "record"), value_);
  circle_->x = width() / 2;
  circle_->y = -200;
  back_ = backPill(-kBackX - 60, kBackY, [this] { leaveTo(scene::kStore); });
  share_ = sharePill(width() / 2, height() + 40, [this] { shareRecord(value_); });
  prepareSharePanel(text("share", "record1"), "record.jpg");
}

void RecordIndividual::enter() {
  app().scenes().removeAll();
  animate(engine::parallel({moveTo(circle_, 800, std::nullopt, height() / 2, engine::easing::outBounce),
                            moveTo(back_, 500, kBackX, std::nullopt, engine::easing::outCubic),
                            moveTo(share_, 600, std::nullopt, height() - 50, engine::easing::outCubic)}));
}

}  // namespace quobs
