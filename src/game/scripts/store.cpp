#include "game/scripts/store.h"

#include <algorithm>

#include "engine/analytics/analytics.h"
#include "engine/anim/presets.h"
#include "engine/app/app.h"
#include "engine/display/shapes.h"
#include "game/palette.h"
#include "game/rules/hub.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/gf_prueba.h"
#include "game/scripts/magias.h"
#include "game/scripts/premio_caja_store.h"
#include "engine/display/text_fit.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

constexpr double kTopBarY = 28;
constexpr double kExitPillW = 100;
constexpr double kExitPillH = 44;
// The counter stands between the exit control and the right edge.
constexpr double kCounterLeft = 76;
constexpr double kEdgeGap = 4;
constexpr double kPanelX = 20;
constexpr double kPanelY = 110;
constexpr double kButtonsY = 100;
constexpr double kButtonSize = 60;
// The round buttons' centres stand this far apart, and so may their captions be wide.
constexpr double kButtonSpacing = 70;
constexpr double kCircleY = 280;
constexpr double kPlayRise = 95;
constexpr double kLeaveMs = 200;
constexpr double kBoxPictureSize = 60;

void yellowPill(engine::RoundedRect& pill) {
  pill.setFillColor(kHubPill);
  pill.alpha = 0.5;
}

std::string boxPicturePath(const Lenguage& lenguage, int record) {
  for (const Archivement& a : lenguage.archivements()) {
    if (a.id == record) return badgePath(a.imagen);
  }
  return badgePath("");
}

}  // namespace

Store::Store(const ScreenServices& services) : Screen(services) {}

Store::~Store() = default;

std::shared_ptr<engine::Group> Store::makeRoundButton(GwsRow icon, const std::string& caption, double captionSize,
                                                      const char* id, double x,
                                                      std::shared_ptr<engine::Group>& aside) {
  aside = engine::Group::create(&view());
  aside->x = x;
  auto button = engine::Group::create(aside.get());
  button->id = id;
  // Built above the screen; it drops into place when the score circle lands.
  button->y = -kButtonSize;
  auto back = engine::make<engine::Image>(*button, gws(GwsRow::bgBtn).path, kButtonSize, kButtonSize);
  back->alpha = 0.9;
  image(*button, icon);
  auto text = label(*button, caption, 0, kButtonSize / 2 + 12, font(), captionSize);
  // A long caption ("Classement") steps down rather than reach the next button's.
  engine::fitText(*text, kButtonSpacing, engine::SizeSteps{{captionSize, captionSize - 1, captionSize - 2, captionSize - 3}});
  return button;
}

void Store::create() {
  modo_ = context().modo.value_or(0) == 1 ? 1 : 0;
  cajas_ = database().getGlobal().partidas_jugadas_cajas.value_or(0);
  image(view(), GwsRow::bg, width() / 2, height() / 2);
  buildTopBar();

  const int unlocked = unlockedOrdinary(database().getLogros());
  logros_ = makeRoundButton(GwsRow::logros, std::to_string(unlocked) + "/40", 15, "hub logros", width() - 50 - kButtonSpacing,
                            logrosAside_);
  ranking_ = makeRoundButton(GwsRow::podio, text("store", "ranking"), 13, "hub ranking", width() - 50, rankingAside_);
  pressButton(*logros_, [this] {
    app().analytics().logEvent("LOGROS desde la STORE");
    leave(scene::kLogros);
  });
  pressButton(*ranking_, [this] {
    app().analytics().logEvent("RANKING desde la STORE");
    leave(scene::kRanking);
  });

  MagiasServices shop{app(), sounds(), database(), lenguage(), font(), width()};
  magias_ = createMagias(shop, view(), modo_, *counter_);
  magias_->group()->x = kPanelX;
  magias_->group()->y = kPanelY;

  buildScoreCircle();
  magias_->setAside(logrosAside_, rankingAside_, bolaAside_);
  buildPlay();

  const std::string message =
      missingMessage(cajas_, text("store", "falta"), text("store", "faltan"), text("store", "partidas"));
  missing_ = label(view(), message, 0, height() - 130, font(), 15);
  missing_->id = "hub missing";
  missing_->x = -missing_->width() / 2 - 10;
  // The top bar stands in front of what slides under it.
  topBar_->toFront();
}

void Store::buildTopBar() {
  topBar_ = engine::Group::create(&view());
  topBar_->y = -kExitPillH;
  exit_ = engine::Group::create(topBar_.get());
  exit_->id = "hub exit";
  auto pill = engine::make<engine::RoundedRect>(*exit_, 20, 0, kExitPillW, kExitPillH, kExitPillH / 2);
  yellowPill(*pill);
  image(*exit_, GwsRow::exit, 35, 0);
  // It waits for the end of the entry animation; a touch begun before is not taken later.
  pressButton(*exit_, [this] { leave(scene::kMainmenu); }, {.inReach = [this] { return playRisen_; }});
  // The counter is the first of the hub's economy parts: the shop panel updates it.
  counter_ = createQuobsTotales(*topBar_, font(), database().getGlobal().total_quobs.value_or(0));
  // Centred in the bar right of the exit control.
  counter_->group()->x = (kCounterLeft + width() - kEdgeGap) / 2;
  counter_->fitWidth(width() - kEdgeGap - kCounterLeft);
}

void Store::buildScoreCircle() {
  const GlobalRow& global = database().getGlobal();
  const bool moves = modo_ == 1;
  const std::int64_t record = (moves ? global.record_move : global.record_time).value_or(0);
  const std::int64_t last = (moves ? global.ultima_move : global.ultima_time).value_or(0);

  bolaAside_ = engine::Group::create(&view());
  bolaAside_->x = width() - 90;
  bolaAside_->y = kCircleY;
  bola_ = engine::Group::create(bolaAside_.get());
  // Built above the screen; it drops into place on entry.
  bola_->y = -kCircleY - 100;

  const ImageRecord& up = gws(GwsRow::semicirculoUp);
  upper_ = engine::Group::create(bola_.get());
  upper_->id = "hub record";
  upper_->y = -up.height / 2.0;
  image(*upper_, GwsRow::semicirculoUp, 0, 0);
  auto icon = image(*upper_, moves ? GwsRow::btnMove2 : GwsRow::btnTime2, 0, -22);
  icon->xScale = icon->yScale = 0.7;
  engine::make<engine::Line>(*upper_, 0, -4, 0, up.height / 2.0 - 6);
  const double half = up.width / 2.0 - 8;
  double textsBottom = 0;
  auto column = [&](double x, const std::string& title, std::int64_t value, const char* id) {
    auto caption = label(*upper_, title, x, 6, font(), 18);
    engine::fitText(*caption, half, engine::SizeSteps{{18, 17, 16, 15}});
    auto amount = label(*upper_, quobsText(value), x, 26, font(), 16);
    amount->id = id;
    // A value at its size unless that would not fit the half it stands in.
    engine::fitText(*amount, half, engine::Proportional{});
    textsBottom = std::max(textsBottom, amount->y + amount->height() / 2);
  };
  column(-up.width / 4.0, text("store", "last"), last, "hub last");
  column(up.width / 4.0, text("store", "record"), record, "hub best");
  // The keyboard's ring ends just under the values, above the box picture that reaches up here.
  upper_->focusFrame = engine::Bounds{-up.width / 2.0, -up.height / 2.0, up.width / 2.0, textsBottom + 0.5};
  // The record opens at once, without the leave animation.
  pressButton(*upper_, [this] {
    app().analytics().logEvent("RECORD");
    leaveTo(scene::kRecordIndividual);
  });

  const ImageRecord& down = gws(GwsRow::semicirculoDown);
  lower_ = engine::Group::create(bola_.get());
  lower_->id = "hub box";
  lower_->y = down.height / 2.0;
  image(*lower_, GwsRow::semicirculoDown, 0, 0);
  const int unlocked = unlockedOrdinary(database().getLogros());
  const std::string picture = boxPicturePath(lenguage(), boxPictureRecord(boxTier(unlocked)));
  boxPicture_ = engine::make<engine::Image>(*lower_, picture, kBoxPictureSize, kBoxPictureSize);
  boxPicture_->id = "hub box picture";
  // The half is as tall as the picture: the picture reaches up into the gap between the halves so
  // the count under it stays on the half (the picture's clear bottom margin takes the overlap).
  boxPicture_->y = -14;
  boxCount_ = label(*lower_, std::to_string(cajas_) + "/10", 0, 21, font(), 17);
  boxCount_->id = "hub box count";
  // The ring's top edge runs in the gap between the values above and the picture, crossing neither.
  lower_->focusFrame = engine::Bounds{-down.width / 2.0, boxPicture_->y - kBoxPictureSize / 2 + 1, down.width / 2.0,
                                      down.height / 2.0};
  PressButton::Options options;
  // The gift-box rule plays its own sound.
  options.sound = [] {};
  pressButton(*lower_, [this] { touchGiftBox(); }, options);
}

void Store::buildPlay() {
  play_ = engine::Group::create(&view());
  play_->id = "hub play";
  auto word = label(*play_, text("store", "play"), 0, 0, font(), 25);
  const double h = word->height() + 9;
  auto pill = std::make_shared<engine::RoundedRect>(0, 0, word->width() + 60, h, h / 2);
  yellowPill(*pill);
  play_->insert(0, pill);
  play_->x = width() / 2;
  play_->y = height() + kPlayRise / 2 - 10;
  pressButton(*play_, [this] { leave(scene::kGame); });
}

void Store::enter() {
  app().scenes().removeAll();
  sounds().playMusic();
  animate(entry());
  // The shop panel's rows slide in at once, beside the score circle's drop.
  magias_->arrive();
  // A full gift box: the count goes, the picture settles lower and pulses.
  if (cajas_ >= kCajaLista) {
    boxCount_->setText("");
    boxPicture_->y = 0;
    pulse_ = animate(engine::presets::pulse(boxPicture_, 2, 900, 0));
  }
}

engine::Motion Store::entry() {
  using engine::tween;
  const auto bounce = engine::easing::outBounce;
  const auto elastic = engine::easing::outElastic;
  // The score circle drops into place; everything else comes once it has landed.
  return engine::sequence({
      tween(bola_, {.time = 800, .easing = bounce, .y = 0.0}),
      engine::parallel({
          tween(upper_, {.time = 200, .y = upper_->y - 10}),
          // The hub is ready once the play control has risen: only the exit control waits for it.
          engine::sequence({tween(play_, {.time = 1000, .easing = bounce, .y = play_->y - kPlayRise}),
                            engine::call([this] { playRisen_ = true; })}),
          tween(logros_, {.time = 1400, .easing = elastic, .y = kButtonsY}),
          tween(ranking_, {.time = 1400, .easing = elastic, .y = kButtonsY}),
          tween(topBar_, {.time = 1000, .easing = bounce, .y = kTopBarY}),
      }),
  });
}

void Store::touchGiftBox() {
  const GlobalRow& global = database().getGlobal();
  const GiftBoxTouch touch =
      quobs::touchGiftBox(cajas_, global.entra_caja.value_or(0), global.partidas_jugadas.value_or(0));
  if (!touch.opens) {
    sounds().playError();
    showMissing();
    return;
  }
  sounds().playButtonFX();
  if (pulse_) app().tweens().cancel(pulse_);
  pulse_ = 0;
  boxPicture_->xScale = boxPicture_->yScale = 1;
  // The gift box stores the counter's 0 with the prize it pays, so a box is never spent unpaid.
  cajas_ = 0;
  boxCount_->setText("0/10");
  for (const std::string& event : touch.events) app().analytics().logEvent(event);
  leaveTo(scene::kPremioCaja, std::nullopt, engine::SceneEffect::SlideRight);
}

void Store::showMissing() {
  using engine::tween;
  const auto bounce = engine::easing::outBounce;
  const double outX = -missing_->width() / 2 - 10;
  animate(engine::sequence({tween(missing_, {.time = 600, .easing = bounce, .x = width() / 2}), engine::wait(500),
                            tween(missing_, {.time = 600, .easing = bounce, .x = outX})}));
}

void Store::leave(const char* scene) {
  // Everything but the top bar and the message leaves in 200 ms, all together, then the scene changes.
  using engine::tween;
  const auto linear = engine::easing::linear;
  const engine::Motion out = engine::parallel({
      tween(bola_, {.time = kLeaveMs, .easing = linear, .y = height() + 200}),
      tween(logros_, {.time = kLeaveMs, .easing = linear, .y = -kButtonSize - 40}),
      tween(ranking_, {.time = kLeaveMs, .easing = linear, .y = -kButtonSize - 40}),
      tween(magias_->group(), {.time = kLeaveMs, .easing = linear, .x = -width()}),
      tween(play_, {.time = kLeaveMs, .easing = linear, .y = height() + kPlayRise}),
  });
  if (!leaveTo(scene, out)) return;
  // The top bar and the message go at once.
  topBar_->isVisible = false;
  missing_->isVisible = false;
}

}  // namespace quobs
