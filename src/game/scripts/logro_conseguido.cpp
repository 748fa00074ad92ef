#include "game/scripts/logro_conseguido.h"

#include "engine/anim/presets.h"
#include "engine/anim/timer.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "game/palette.h"
#include "game/rules/logros.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/fxsounds.h"

namespace quobs {

namespace {

constexpr double kNameY = 55;
constexpr double kPictureY = 215;
constexpr double kPhraseY = 365;
constexpr double kDescriptionY = 400;
constexpr double kBadgeY = 440;
constexpr double kPillOut = 135;

}  // namespace

void LogroConseguidoScreen::create() {
  const int id = context().id_logro_conseguido.value_or(0);
  logro_ = lenguage().archivement(id);
  if (!logro_) {
    engine::logLine("logro_conseguido: no achievement record for id " + std::to_string(id));
    return;
  }
  const double w = width();
  // Off their places: the name right of the screen, the texts left of it, the picture above.
  name_ = label(view(), logro_->name, 0, kNameY, fontBold(), 35);
  name_->id = "logro name";
  engine::fitText(*name_, w - 20, engine::SizeSteps{{35, 28, 22}});
  name_->x = w + w / 2;
  picture_ = engine::make<engine::Image>(view(), "images/logros/" + logro_->imagen + ".png", 250, 250);
  picture_->x = w / 2;
  picture_->y = -150;
  phrase_ = label(view(), logro_->frase, 0, kPhraseY, font(), 24);
  phrase_->id = "logro phrase";
  engine::fitText(*phrase_, w - 20, engine::SizeSteps{{24, 18, 16}});
  phrase_->x = -w / 2;
  description_ = label(view(), logro_->description_finish, 0, kDescriptionY, font(), 18);
  description_->id = "logro description";
  engine::fitText(*description_, w - 20, engine::SizeSteps{{18, 16, 14}});
  description_->x = -w / 2;

  badge_ = engine::Group::create(&view());
  badge_->x = w / 2;
  badge_->y = kBadgeY;
  badge_->id = "logro reward";
  auto pill = engine::make<engine::RoundedRect>(*badge_, 0, 0, 60, 20, 10);
  pill->setFillColor(kInk);
  pill->alpha = 0.5;
  auto reward = engine::make<engine::Text>(*badge_, "+ " + std::to_string(logro_->premio) + " QUOBS", 0, 0,
                                           fontBold(), 10);
  reward->setFillColor(kInkOnColour);
  pill->setSize(reward->width() + 60, 20);
  // The achievements that count others pay with the gift box: no figure for them.
  badge_->isVisible = id <= kLogrosOrdinarios;
  badge_->xScale = badge_->yScale = 0.01;

  // The id shown, for automation: transparent, never seen.
  auto shown = engine::make<engine::Text>(view(), std::to_string(id), 10, 10, font(), 8);
  shown->alpha = 0;
  shown->id = "unlocked id";

  share_ = sidePill(Side::left, text("store", "share"), true, "share", [this] { shareLogro(*logro_); });
  continue_ = sidePill(Side::right, text("tutorial", "seguimos"), false, "continue", [this] { next(); });
  share_->x = -kPillOut;
  continue_->x = w + kPillOut;
  prepareSharePanel(text("share", "logro") + " " + logro_->name, "logro.jpg");
}

void LogroConseguidoScreen::enter() {
  app().scenes().removeAll();
  if (!logro_) {
    leaveTo(scene::kStore);
    return;
  }
  app().timers().performWithDelay(*this, 300, [this](const engine::TimerEvent&) { sounds().playLogroRecord(); });
  const double w = width();
  const auto bounce = engine::easing::outBounce;
  animate(engine::sequence({moveTo(picture_, 800, std::nullopt, kPictureY, bounce),
                         engine::parallel({moveTo(name_, 600, w / 2, std::nullopt, bounce),
                                           moveTo(phrase_, 600, w / 2, std::nullopt, bounce),
                                           moveTo(description_, 600, w / 2, std::nullopt, bounce),
                                           moveTo(share_, 600, 0.0, std::nullopt, bounce),
                                           moveTo(continue_, 600, w, std::nullopt, bounce),
                                           engine::presets::pop(badge_, 600)})}));
}

void LogroConseguidoScreen::next() {
  // The list moves on once per screen: leaving closes it, so a second tap finds nothing to press.
  auto& list = context().logrosConseguidos;
  const int position = context().contador_logros.value_or(1) + 1;
  if (list && list->total > 1 && position <= static_cast<int>(list->entries.size())) {
    context().contador_logros = position;
    context().id_logro_conseguido = list->entries[position - 1].id;
    list->total -= 1;
    leaveTo(scene::kRemoveLogroConseguido);
    return;
  }
  leaveTo(scene::kStore);
}

}  // namespace quobs
