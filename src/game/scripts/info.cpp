#include "game/scripts/info.h"

#include <cmath>
#include <string>

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/app/body_links.h"
#include "engine/core/log.h"
#include "engine/display/image.h"
#include "engine/display/text.h"
#include "engine/input/accelerometer.h"
#include "engine/input/frame_listeners.h"
#include "engine/physics/physics_world.h"
#include "engine/display/text_fit.h"
#include "game/palette.h"
#include "game/rules/logros.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/info_credits.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

constexpr int kCards = 4;
constexpr double kCardH = 200;
constexpr double kDotRadius = 5;
constexpr double kDotStep = 15;
constexpr double kBadgeSize = 60;
// The body is as round as the picture, so badges neither overlap nor reach past the walls; the
// density keeps the mass (0.79 kg) that the push was tuned for on a body of radius 15.
constexpr double kBadgeRadius = kBadgeSize / 2;
constexpr double kBadgeDensity = 0.25;
constexpr double kWall = 7;
// Achievements above this one (the ones that count others) never show as badges.
constexpr int kLastBadge = 40;
// m/s^2 of pull for 1 g of tilt.
constexpr double kGravityPerG = 10;
constexpr double kRestGravity = 9.8;


// A black line of a card; one wider than room is written smaller until it fits.
std::shared_ptr<engine::Text> blackText(engine::Group& parent, const std::string& s, double y, const std::string& font,
                                        double size, double room) {
  auto t = engine::make<engine::Text>(parent, s, 0, y, font, size);
  t->setFillColor(kInk);
  engine::fitText(*t, room, engine::ShrinkByOne{8});
  return t;
}

}  // namespace

void Info::create() {
  GlobalRow& global = database().getGlobal();
  if (global.entra_info.value_or(0) == 0 && !database().setEntraInfo()) {
    engine::logLine("info: the first visit was not stored");
  }
  buildCards();
  buildDots();
  exit_ = exitPill([this] { leave(); });
  buildBadges();
  buildWalls();
  // The badges fall over the cards and under the exit pill.
  view().insert(exit_);
}

void Info::buildCards() {
  const double w = width();
  engine::SwipeStripOptions o;
  o.width = w - 80;
  // As wide as the screen, so the next card peeks in by 30 at the right edge.
  o.boxWidth = w;
  o.height = kCardH;
  // The cards stand still under the finger and turn on the release.
  o.followsFinger = false;
  // A release more than 2 away from where the touch began turns the card.
  const double turn = std::nextafter(2.0, 3.0);
  o.thresholds = {turn, turn, 0};
  o.slideMs = 300;
  o.easing = engine::easing::outBounce;
  o.dots = false;
  o.id = "info cards";
  strip_ = engine::SwipeStrip::create(view(), app().tweens(), app().clock(), o, w / 2, -kCardH);

  const double room = w - 120;
  for (int n = 1; n <= kCards; ++n) {
    engine::Group& page = strip_->addPage();
    auto card = engine::make<engine::Rect>(page, 0, 0, w - 100, kCardH);
    card->setFillColor(kPanelBlue);
    card->alpha = 0.7;
    card->id = "info card " + std::to_string(n);
    switch (n) {
      case 1:
        cita(page);
        break;
      case 2:
        blackText(page, text("info", "musica"), -25, font(), 24, room);
        blackText(page, info_credits::kMusicAuthor, 15, fontBold(), 28, room);
        break;
      case 3:
        blackText(page, text("info", "agradecimientos"), -60, font(), 24, room);
        blackText(page, text("info", "gracias1"), -25, font(), 17, room);
        blackText(page, text("info", "gracias2"), 0, font(), 17, room);
        blackText(page, text("info", "gracias3"), 25, font(), 15, room);
        blackText(page, info_credits::kThanksPets, 55, font(), 17, room);
        break;
      default: {
        blackText(page, text("info", "desarrollado"), -70, font(), 24, room);
        auto logo = engine::make<engine::Image>(page, info_credits::kStudioLogo, 100, 87);
        logo->y = 0;
        blackText(page, info_credits::kStudioName, 70, font(), 18, room);
        break;
      }
    }
  }
}

void Info::cita(engine::Group& page) {
  // Wrapped in a box of (W - 140) x 120; a quotation too long for it is written smaller.
  const double boxW = width() - 140;
  auto t = engine::make<engine::Text>(page, text("info", "cita"), 0, 0, font(), 17, boxW);
  t->setFillColor(kInk);
  t->id = "info cita";
  for (double size = 17; t->height() > 120 && size > 8; --size) t->setSize(size - 1);
}

void Info::buildDots() {
  dots_ = engine::Group::create(&view());
  dots_->x = width() / 2;
  dots_->y = -kExitY;
  for (int n = 1; n <= kCards; ++n) {
    auto dot = engine::make<engine::Circle>(*dots_, (n - (kCards + 1) / 2.0) * kDotStep, 0, kDotRadius);
    dot->setFillColor(kCardDot);
    dot->id = "info dot " + std::to_string(n);
    dotList_.push_back(dot);
  }
  showDot(0);
}

void Info::showDot(int page) {
  shownPage_ = page;
  for (int i = 0; i < kCards; ++i) {
    const bool current = i == page;
    dotList_[i]->xScale = dotList_[i]->yScale = current ? 1.2 : 0.8;
    dotList_[i]->alpha = current ? 0.7 : 0.5;
  }
}

void Info::buildBadges() {
  const auto& logros = database().getLogros();
  auto& random = app().random();
  const int last = std::min<int>(kLastBadge, static_cast<int>(logros.size()));
  for (int id = 1; id <= last; ++id) {
    if (logros[id - 1].block.value_or(0) != 1) continue;
    const auto record = lenguage().archivement(id);
    if (!record) continue;
    auto badge = engine::make<engine::Image>(view(), "images/logros/" + record->imagen + ".png", kBadgeSize, kBadgeSize);
    badge->id = "info badge " + std::to_string(id);
    badge->x = width() / 2;
    badge->y = 30;
    auto body = app().physics().createBody(engine::BodyDef::at(engine::BodyType::Dynamic, badge->x, badge->y),
                                           {engine::ShapeDef::circle(kBadgeRadius).material(kBadgeDensity, 0.2, 0.2)});
    const int fx = random.range(-100, 100);
    const int fy = random.range(100, 150);
    body->applyForceToCenter(fx, fy);
    app().bodies().attach(badge, std::move(body));
  }
}

void Info::buildWalls() {
  const double w = width();
  const double h = height();
  struct Wall {
    double x, y, w, h;
  };
  const Wall walls[] = {{w / 2, kWall / 2, w, kWall},
                        {w / 2, h - kWall / 2, w, kWall},
                        {kWall / 2, h / 2, kWall, h},
                        {w - kWall / 2, h / 2, kWall, h}};
  for (const Wall& wall : walls) {
    auto rect = engine::make<engine::Rect>(view(), wall.x, wall.y, wall.w, wall.h);
    rect->alpha = 0;
    auto body = app().physics().createBody(engine::BodyDef::at(engine::BodyType::Static, wall.x, wall.y),
                                           {engine::ShapeDef::box(wall.w, wall.h).material(1, 0.5, 0.3)});
    app().bodies().attach(rect, std::move(body));
  }
}

void Info::enter() {
  app().scenes().removeAll();
  // The reading is in g along the screen's axes, y towards the bottom edge, as the world's y: the
  // badges fall towards whichever edge is lowest.
  app().accelerometer().add(*this, [this](const engine::AccelerometerEvent& e) {
    app().physics().setGravity(kGravityPerG * e.xGravity, kGravityPerG * e.yGravity);
  });
  // The dots follow the card as soon as a slide starts, not when it settles.
  app().frames().add(*this, [this](double) {
    if (strip_->currentPage() != shownPage_) showDot(strip_->currentPage());
  });
  animate(engine::parallel({
      dropTo(exit_, kExitY, 1000),
      dropTo(strip_, height() / 2 - 50, 500),
      dropTo(dots_, kExitY, 500, 300),
  }));
}

void Info::exit() { app().physics().setGravity(0, kRestGravity); }

void Info::leave() { leaveTo(scene::kSettings, engine::tween(exit_, {.time = 200, .y = -kExitY})); }

}  // namespace quobs
