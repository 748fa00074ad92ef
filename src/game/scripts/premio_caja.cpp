#include "game/scripts/premio_caja.h"

#include <utility>

#include "engine/anim/motion.h"
#include "engine/app/app.h"
#include "engine/app/body_links.h"
#include "engine/core/log.h"
#include "engine/display/image.h"
#include "engine/display/text.h"
#include "engine/input/frame_listeners.h"
#include "engine/physics/physics_world.h"
#include "game/palette.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/dotSheet.h"
#include "game/scripts/engine_random.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/premio_caja_store.h"
#include "engine/display/text_fit.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

constexpr double kEggStep = 100;
constexpr double kEggShrunk = 0.001;
constexpr double kEggGrowMs = 1000;
constexpr double kEggDelayMs = 200;
// Longer than one full round of eggs: the third starts at 400 ms and ends at 1400 ms, so a round
// is over before the next begins.
constexpr double kEggPeriodMs = 3000;
constexpr double kVeilMs = 500;
constexpr double kCardSide = 220;
constexpr double kCardGrowMs = 1000;
constexpr double kCardInset = 8;
constexpr double kRainPeriodMs = 50;
// A piece starts this far above the top edge and goes once this far below the bottom edge.
constexpr double kRainMargin = 50;
constexpr const char* kRainColours[] = {"green", "orange", "blue", "red"};

}  // namespace

PremioCaja::PremioCaja(const ScreenServices& services) : Screen(services) {
  std::vector<engine::SheetFrame> frames;
  const SheetOptions sheet = getSheet();
  for (const SheetFrame& f : sheet.frames) frames.push_back({f.x, f.y, f.width, f.height, std::string(f.name)});
  pieces_ = std::make_shared<engine::ImageSheet>(std::string(kDotSheetPath), std::move(frames),
                                                 sheet.sheetContentWidth, sheet.sheetContentHeight);
}

void PremioCaja::create() {
  app().physics().setPaused(false);
  modo_ = context().modo.value_or(0) == 1 ? 1 : 0;
  // Paid before anything shows: closing the program on the eggs keeps the prize.
  drawAndPay();

  image(view(), GwsRow::bg, width() / 2, height() / 2);
  veil_ = engine::make<engine::Rect>(view(), width() / 2, height() / 2, width(), height());
  veil_->setFillColor(kPaper);
  veil_->alpha = 0;
  // The rain falls over the veil and behind the eggs and the card.
  rain_ = engine::Group::create(&view());

  auto sheet = engine::ImageSheet::uniform("images/game/spriteEgg.png", 35, 45, 7, 245, 45);
  for (int i = 0; i < 3; ++i) {
    engine::Sequence wobble{1, 7, {}, 700, 0};
    auto egg = engine::make<engine::Sprite>(view(), sheet, wobble);
    egg->x = width() / 2 + (i - 1) * kEggStep;
    egg->y = height() / 2;
    egg->xScale = egg->yScale = kEggShrunk;
    egg->id = "egg " + std::to_string(i + 1);
    // An egg makes no button sound: touching one plays the prize's sounds.
    pressButton(*egg, [this] { reveal(); }, {.sound = [] {}});
    eggs_.push_back(egg);
  }
}

// The draw takes the count of unlocked ordinary achievements. Without a prize record the method
// returns early, leaving kind_ at nothing and prizeText_ empty, and the card is later built from
// those.
void PremioCaja::drawAndPay() {
  EngineRandom random(app().random());
  const int number = drawPrize(unlockedOrdinary(database().getLogros()), random);
  const std::optional<Reward> reward = lenguage().reward(number);
  if (!reward) {
    // The language files hold all 35; a damaged one shows an empty card and pays nothing.
    engine::logLine("premio_caja: no prize record " + std::to_string(number));
    return;
  }
  kind_ = prizeKind(reward->type);
  prizeText_ = prizeText(reward->name, kind_, modo_,
                         {text("magias", "desactive"), text("magias", "mixed"), text("premio_caja", "premio")});
  if (!storePrize(database(), kind_, reward->premio)) {
    engine::logLine("premio_caja: the prize " + std::to_string(number) + " could not be stored");
  }
}

void PremioCaja::enter() {
  app().scenes().removeAll();
  sounds().playGameHuevosBox();
  animate(engine::tween(veil_, {.time = kVeilMs, .alpha = 0.5}));
  popEggs();
  eggTimer_ = app().timers().performWithDelay(
      *this, kEggPeriodMs, [this](const engine::TimerEvent&) { popEggs(); }, engine::TimerManager::kForever);
}

// Each egg gets its own sequence of wait, reset and growth, with waits of 0, 200 and 400 ms, and
// the three run in parallel as one motion. Keeping that motion's id lets reveal cancel all the
// eggs at once.
void PremioCaja::popEggs() {
  std::vector<engine::Motion> eggs;
  for (std::size_t i = 0; i < eggs_.size(); ++i) {
    const auto& egg = eggs_[i];
    eggs.push_back(engine::sequence({engine::wait(static_cast<double>(i) * kEggDelayMs), engine::call([this, egg] {
                                       // Later rounds find the egg at full size, so it has to
                                       // shrink again before it can pop.
                                       egg->xScale = egg->yScale = kEggShrunk;
                                       egg->play();
                                       sounds().playApareceHuevo();
                                     }),
                                     engine::tween(egg, {.time = kEggGrowMs,
                                                         .easing = engine::easing::outElastic,
                                                         .xScale = 1.0,
                                                         .yScale = 1.0})}));
  }
  eggMotion_ = animate(engine::parallel(std::move(eggs)));
}

void PremioCaja::reveal() {
  // A second touch would otherwise build another card and start a second rain timer.
  if (revealed_) return;
  revealed_ = true;
  sounds().playMusic();
  sounds().playConvertirHat();
  sounds().playObtieneMagia();
  // Both are stopped before the eggs are hidden: the timer would start new rounds, and a round in
  // progress would still play the sounds of eggs no longer visible.
  app().timers().cancel(eggTimer_);
  app().tweens().cancel(eggMotion_);
  for (const auto& egg : eggs_) egg->isVisible = false;
  buildCard();
  app().timers().performWithDelay(
      *this, kRainPeriodMs, [this](const engine::TimerEvent&) { addRainPiece(); }, engine::TimerManager::kForever);
  app().frames().add(*this, [this](double) { cleanRain(); });
}

void PremioCaja::buildCard() {
  card_ = engine::Group::create(&view());
  card_->x = width() / 2;
  card_->y = height() / 2;
  card_->id = "prize card";
  auto square = engine::make<engine::Rect>(*card_, 0, 0, kCardSide, kCardSide);
  square->setFillColor(kPaper);
  square->alpha = 0.5;

  auto title = label(*card_, text("premio_caja", "enhorabuena"), 0, -75, fontBold(), 30);
  if (title->width() >= kCardSide) title->xScale = title->yScale = 0.7;
  title->id = "prize title";
  auto prize = label(*card_, prizeText_, 0, 0, fontBold(), 40);
  prize->id = "prize text";
  if (kind_ == PrizeKind::modo) {
    prize->xScale = prize->yScale = 0.65;
    prize->y -= 20;
    auto next = label(*card_, text("premio_caja", "proxima"), 0, 15, font(), 20);
    next->id = "prize next";
    engine::fitText(*next, kCardSide - 2 * kCardInset, engine::SizeSteps{{20, 18, 16, 15}});
  }
  // A long power-up name ("+1 Desactivar") would stick out of the card: shrink it to fit.
  const double room = kCardSide - 2 * kCardInset;
  if (prize->width() * prize->xScale > room) prize->xScale = prize->yScale = room / prize->width();
  auto pill = engine::make<engine::RoundedRect>(*card_, 0, 80, 180, 30, 15);
  pill->setFillColor(kPaper);
  label(*card_, text("premio_caja", "seguimos"), 0, 80, fontBold(), 20);

  card_->xScale = card_->yScale = 0.01;
  animate(engine::tween(card_, {.time = kCardGrowMs, .easing = engine::easing::outElastic, .xScale = 1.0, .yScale = 1.0}));
  pressButton(*card_, [this] { leaveTo(scene::kStore); });
}

void PremioCaja::addRainPiece() {
  engine::Random& random = app().random();
  const std::string colour = kRainColours[random.range(0, 3)];
  auto piece = engine::Group::create(rain_.get());
  piece->x = random.range(0, static_cast<int>(width()));
  piece->y = -kRainMargin;
  piece->alpha = 0.7;
  engine::make<engine::Image>(*piece, pieces_, getFrameIndex("bg_hat_" + colour).value_or(1));
  // Added after its background so that it lies on top; a name without a frame falls back to frame
  // 1.
  auto hat = engine::make<engine::Image>(*piece, pieces_, getFrameIndex("hat_" + colour).value_or(1));
  hat->id = "rain piece";

  engine::BodyDef def = engine::BodyDef::at(engine::BodyType::Dynamic, piece->x, piece->y);
  // A sensor detects contact without a collision response, so overlapping pieces fall through one
  // another.
  engine::ShapeDef shape = engine::ShapeDef::box(35, 35).material(1, 0, 0).sensor();
  auto body = app().physics().createBody(def, {shape});
  body->applyForceToCenter(random.range(-20, 20), 50);
  body->applyTorque(random.range(-12, 12));
  app().bodies().attach(piece, body);
  // Pieces are appended in creation order, and only as weak pointers, since the rain_ group holds
  // them.
  falling_.push_back(piece);
}

void PremioCaja::cleanRain() {
  // The oldest piece falls out first; one piece a frame is enough for one new piece every 50 ms.
  while (!falling_.empty() && falling_.front().expired()) falling_.pop_front();
  // Expired entries are already gone from the front, so the lock below yields a live piece.
  if (falling_.empty()) return;
  const auto oldest = falling_.front().lock();
  // At a screen height of 480 a piece stays until its y reaches 530.
  if (oldest->y < height() + kRainMargin) return;
  oldest->removeSelf();
  falling_.pop_front();
}

}  // namespace quobs
