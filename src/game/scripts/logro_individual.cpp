#include "game/scripts/logro_individual.h"

#include "engine/analytics/analytics.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "game/palette.h"
#include "game/rules/logros.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"

namespace quobs {

namespace {

constexpr double kBackX = 40;
constexpr double kBackY = 40;
constexpr double kNameY = 100;
constexpr double kPictureY = 260;
constexpr double kTextY = 410;
constexpr double kProgressY = 440;

}  // namespace

std::optional<std::string> logroProgressLine(int id, const GlobalRow& g,
                                             const std::function<std::string(std::string_view)>& text) {
  // A counter that is still null reads as 0.
  const auto count = [](const Number& n) { return std::to_string(n.value_or(0)); };
  if (id >= 1 && id <= 5) return text("logro1") + count(g.partidas_jugadas) + text("logro1_1");
  if (id >= 11 && id <= 15) return text("logro2") + count(g.quobs_gastados) + text("logro2_1");
  if (id >= 16 && id <= 20) {
    // Both levels start at 1, so 2 is taken off to count the levels gained: levels 4 and 3 give 5,
    // and a row with both null gives 0.
    return text("logro3") + std::to_string(g.nivel_tiempo.value_or(1) + g.nivel_movimiento.value_or(1) - 2);
  }
  switch (id) {
    case 22: return text("logro4") + count(g.atomize_gastados) + text("logro4_1");
    case 23: return text("logro5") + count(g.mixed_gastados) + text("logro5_1");
    case 24: return text("logro6") + count(g.desactive_gastados) + text("logro6_1");
    case 25: return text("logro7") + count(g.clone_gastados) + text("logro7_1");
  }
  return std::nullopt;
}

void LogroIndividual::create() {
  const int id = context().id_logro.value_or(0);
  back_ = backPill(kBackX, kBackY, [this] { leaveTo(scene::kLogros); });
  logro_ = lenguage().archivement(id);
  if (!logro_) {
    engine::logLine("logro_individual: no achievement record for id " + std::to_string(id));
    return;
  }
  const auto& logros = database().getLogros();
  unlocked_ = id <= static_cast<int>(logros.size()) && logros[id - 1].block.value_or(0) == 1;
  const double w = width();
  const auto addText = [this, w](const std::string& s, double y, const std::string& font, double size,
                                 const char* textId) {
    auto t = label(view(), s, w / 2, y, font, size);
    t->id = textId;
    texts_.push_back(t);
    return t;
  };
  auto name = addText(logro_->name, kNameY, fontBold(), 35, "logro name");
  engine::fitText(*name, w - 20, engine::SizeSteps{{35, 28, 22}});

  if (unlocked_) {
    frame_ = engine::make<engine::Image>(view(), "images/logros/" + logro_->imagen + ".png", 250, 250);
    frame_->id = "logro picture";
    auto phrase = addText(logro_->frase, kTextY, font(), 24, "logro phrase");
    engine::fitText(*phrase, w - 20, engine::SizeSteps{{24, 18}});
    share_ = sharePill(w / 2, height() + 40, [this] { shareLogro(*logro_); });
    prepareSharePanel(text("share", "logro") + " " + logro_->name, "logro.jpg");
  } else {
    if (id > kLogrosOrdinarios) {
      frame_ = engine::make<engine::Rect>(view(), 0, 0, 160, 160);
    } else {
      frame_ = engine::make<engine::Circle>(view(), 0, 0, 80);
    }
    frame_->setFillColor(kPanelBlue);
    frame_->alpha = 0.7;
    frame_->id = "logro frame";
    auto description = addText(logro_->description_long, kTextY, font(), 20, "logro description");
    engine::fitText(*description, w - 20, engine::SizeSteps{{20, 18, 14}});
    const auto line = logroProgressLine(id, database().getGlobal(),
                                        [this](std::string_view key) { return text("logro_individual", key); });
    if (line) {
      auto progress = addText(*line, kProgressY, font(), 14, "logro progress");
      progress->setFillColor(kProgressInk);
    }
  }
  frame_->x = w / 2;
  frame_->y = -200;
  // The name stays; the other texts wait left of the screen for the picture to land.
  for (std::size_t i = 1; i < texts_.size(); ++i) texts_[i]->x = -w / 2;
}

void LogroIndividual::enter() {
  app().scenes().removeAll();
  if (!logro_) return;
  app().analytics().logEvent("Ve LOGRO: " + logro_->name);
  const auto bounce = engine::easing::outBounce;
  std::vector<engine::Motion> landed;
  for (std::size_t i = 1; i < texts_.size(); ++i) landed.push_back(moveTo(texts_[i], 600, width() / 2, std::nullopt, bounce));
  if (share_) landed.push_back(moveTo(share_, 600, std::nullopt, height() - 50, bounce));
  animate(engine::sequence({moveTo(frame_, 800, std::nullopt, kPictureY, bounce), engine::parallel(std::move(landed))}));
}

}  // namespace quobs
