#include "game/scripts/record_conseguido.h"

#include "engine/anim/tween.h"
#include "engine/anim/timer.h"
#include "engine/app/app.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/fxsounds.h"

namespace quobs {

namespace {

constexpr double kPillOut = 135;

}  // namespace

void RecordConseguido::create() {
  const long long record = context().record.value_or(0);
  circle_ = recordCircle(text("record", "nuevo"), record);
  circle_->x = width() / 2;
  circle_->y = -200;
  share_ = sidePill(Side::left, text("store", "share"), true, "share", [this, record] { shareRecord(record); });
  continue_ = sidePill(Side::right, text("tutorial", "seguimos"), false, "continue",
                       [this] { leaveTo(scene::kPasarelaIntermedia); });
  share_->x = -kPillOut;
  continue_->x = width() + kPillOut;
  prepareSharePanel(text("share", "record1"), "record.jpg");
}

void RecordConseguido::enter() {
  app().scenes().removeAll();
  app().timers().performWithDelay(*this, 300, [this](const engine::TimerEvent&) { sounds().playRecord(); });
  animate(engine::parallel({moveTo(circle_, 800, std::nullopt, height() / 2, engine::easing::outBounce),
                            moveTo(share_, 600, 0.0, std::nullopt, engine::easing::outCubic),
                            moveTo(continue_, 600, width(), std::nullopt, engine::easing::outCubic)}));
}

}  // namespace quobs
