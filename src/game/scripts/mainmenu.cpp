#include "game/scripts/mainmenu.h"

#include "engine/analytics/analytics.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/display/shapes.h"
#include "game/gws.h"
#include "game/scene_names.h"
#include "game/scene_context.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

constexpr double kHatW = 186;
constexpr double kHatH = 216;
constexpr double kPillW = 230;
constexpr double kPillH = 44;
// A mode button's reference point sits this far from its pill's inner end, so the two pills,
// resting 50 left and right of the centre, leave a small gap between them.
constexpr double kInnerReach = 45;
// Where each mode button's reference point rests, this far left / right of the centre: the one
// anchor of the entry and of the menu's closing.
constexpr double kModeRestOffset = 50;
constexpr double kIconPad = 12;
constexpr double kLabelGap = 6;
constexpr double kMenuRestRise = 40;
constexpr double kMenuOpenRise = 180;

engine::TweenParams slide(double time, std::optional<double> x, std::optional<double> y, engine::Easing easing) {
  engine::TweenParams p;
  p.time = time;
  p.x = x;
  p.y = y;
  p.easing = easing;
  return p;
}

}  // namespace

MainMenu::ModeButton MainMenu::makeModeButton(int modo, const std::string& label, GwsRow icon, double side) {
  ModeButton button;
  button.side = side;
  button.group = engine::Group::create(&view());
  button.group->id = modo == 0 ? "mode time" : "mode move";
  // The pill runs from kInnerReach towards the centre out past the screen's edge.
  const double innerEnd = -side * kInnerReach;
  auto pill = engine::make<engine::RoundedRect>(*button.group, innerEnd + side * kPillW / 2, 0, kPillW, kPillH,
                                                kPillH / 2);
  pill->setFillColor(1, 1, 1);
  pill->alpha = 0.7;
  const double iconX = innerEnd + side * (kIconPad + 19);
  image(*button.group, icon, iconX, 0);
  auto text = engine::make<engine::Text>(*button.group, label, 0, 0, font_, 20);
  text->setFillColor(0, 0, 0);
  if (text->width() >= 80) text->setSize(15);
  // The time label stands left of its icon, the moves label right of it.
  text->x = iconX + side * (19 + kLabelGap + text->width() / 2);
  button.press = pressButton(*button.group, [this, modo] { chooseMode(modo); });
  return button;
}

void MainMenu::create() {
  const double w = width();
  const double h = height();
  font_ = font();
  auto label = [this](const char* key) { return text("mainmenu", key); };

  hat_ = image(view(), GwsRow::sombrero, w / 2, 0, kHatW, kHatH);
  hat_->id = "hat";

  time_ = makeModeButton(0, label("run"), GwsRow::btnTime2, -1);
  move_ = makeModeButton(1, label("tap"), GwsRow::btnMove2, +1);

  struct EntryDef {
    const char* key;
    const char* scene;
    const char* event;
    double rise;
    double side;
  };
  const EntryDef defs[] = {{"settings", scene::kSettings, "AJUSTES", 120, -1},
                           {"ranking", scene::kRanking, "RANKING desde el MAINMENU", 80, +1},
                           {"archivements", scene::kLogros, "LOGROS desde el MAINMENU", 40, -1}};
  for (const EntryDef& d : defs) {
    Entry entry;
    entry.text = engine::make<engine::Text>(view(), label(d.key), 0, h - d.rise, font_, 20);
    entry.text->setFillColor(0, 0, 0);
    entry.text->id = std::string("menu ") + d.key;
    entry.side = d.side;
    entry.y = h - d.rise;
    const std::string scene = d.scene;
    const char* event = d.event;
    entry.press = pressButton(*entry.text, [this, scene, event] { leaveTo(scene, event); });
    entries_.push_back(entry);
  }

  menuButton_ = engine::make<engine::Text>(view(), label("menu"), w / 2, h + 30, font_, 24);
  menuButton_->setFillColor(0, 0, 0);
  menuButton_->id = "menu";
  menuPress_ = pressButton(*menuButton_, [this] { toggleMenu(); });
}

double MainMenu::modeButtonX(const ModeButton& button, double innerOffset) const {
  return width() / 2 + button.side * innerOffset;
}

double MainMenu::outOfViewX(double side, double halfWidth) const {
  return side < 0 ? -halfWidth - 10 : width() + halfWidth + 10;
}

void MainMenu::enter() {
  const double w = width();
  const double h = height();
  // 1. Every other scene goes. 2. The music.
  app().scenes().removeAll();
  sounds().playMusic();
  // 3. A player fresh from the first-run tutorial can only choose a mode on this visit.
  GlobalRow* global = context().data ? context().data->global : nullptr;
  const bool firstVisit = !global || global->tutorial.value_or(0) < 1;
  // 4. The tutorial counts as seen from now on.
  database().setTutorial();

  // Every visit starts from the closed menu with everything out of view, then animates in.
  menuOpen_ = false;
  leaving_ = false;
  app().tweens().cancelAll(*hat_);
  for (ModeButton* b : {&time_, &move_}) {
    app().tweens().cancelAll(*b->group);
    b->group->isVisible = true;
    b->group->x = b->side < 0 ? -kInnerReach - 5 : w + kInnerReach + 5;
    b->group->y = h / 2 + 50;
  }
  for (Entry& e : entries_) {
    app().tweens().cancelAll(*e.text);
    e.text->isVisible = false;
    e.text->x = outOfViewX(e.side, e.text->width() / 2);
    e.press->isBlock = true;
  }
  menuButton_->isVisible = !firstVisit;
  menuButton_->setText(text("mainmenu", "menu"));
  app().tweens().cancelAll(*menuButton_);
  menuButton_->y = h + 30;

  // 5. Touchable at once: the entry animations never hold input back.
  time_.press->isBlock = false;
  move_.press->isBlock = false;
  menuPress_->isBlock = false;

  // 6. The entry animations.
  hat_->y = -kHatH / 2;
  app().tweens().to(hat_, slide(1200, std::nullopt, h / 2 - 100, engine::easing::outBounce));
  app().tweens().to(menuButton_, slide(1200, std::nullopt, h - kMenuRestRise, engine::easing::outBounce));
  slideModeButtons(kModeRestOffset, 400, false);
}

void MainMenu::slideModeButtons(double innerOffset, double time, bool hideAtEnd) {
  for (ModeButton* b : {&time_, &move_}) {
    app().tweens().cancelAll(*b->group);
    const double x = hideAtEnd ? (b->side < 0 ? -kInnerReach - 5 : width() + kInnerReach + 5)
                               : modeButtonX(*b, innerOffset);
    engine::TweenParams p = slide(time, x, std::nullopt, hideAtEnd ? engine::easing::linear : engine::easing::outBounce);
    if (hideAtEnd) {
      p.onComplete = [g = std::weak_ptr<engine::Group>(b->group)] {
        if (auto group = g.lock()) group->isVisible = false;
      };
    }
    app().tweens().to(b->group, std::move(p));
  }
}

void MainMenu::toggleMenu() {
  if (menuOpen_) {
    closeMenu();
  } else {
    openMenu();
  }
}

void MainMenu::openMenu() {
  const double w = width();
  const double h = height();
  menuOpen_ = true;
  // 1. The entries can be pressed; the button turns into the closing one and moves up.
  for (Entry& e : entries_) {
    e.text->isVisible = true;
    e.press->isBlock = false;
  }
  menuButton_->setText(text("mainmenu", "exit"));
  app().tweens().cancelAll(*menuButton_);
  app().tweens().to(menuButton_, slide(700, std::nullopt, h - kMenuOpenRise, engine::easing::outBounce));
  // 2. The mode buttons leave to their sides and cannot be pressed while the menu is open.
  time_.press->isBlock = true;
  move_.press->isBlock = true;
  slideModeButtons(0, 100, true);
  // 3. The entries slide in from the sides.
  for (Entry& e : entries_) {
    app().tweens().cancelAll(*e.text);
    app().tweens().to(e.text, slide(700, w / 2, std::nullopt, engine::easing::outBounce));
  }
}

void MainMenu::closeMenu() {
  const double h = height();
  menuOpen_ = false;
  // 1. The entries stop taking touches; the button returns.
  for (Entry& e : entries_) e.press->isBlock = true;
  menuButton_->setText(text("mainmenu", "menu"));
  app().tweens().cancelAll(*menuButton_);
  app().tweens().to(menuButton_, slide(700, std::nullopt, h - kMenuRestRise, engine::easing::outBounce));
  // 2. The mode buttons come back next to the centre.
  for (ModeButton* b : {&time_, &move_}) b->group->isVisible = true;
  time_.press->isBlock = false;
  move_.press->isBlock = false;
  slideModeButtons(kModeRestOffset, 400, false);
  // 3. The entries slide out and hide.
  for (Entry& e : entries_) {
    app().tweens().cancelAll(*e.text);
    engine::TweenParams p = slide(200, outOfViewX(e.side, e.text->width() / 2), std::nullopt, engine::easing::linear);
    p.onComplete = [t = std::weak_ptr<engine::Text>(e.text)] {
      if (auto text = t.lock()) text->isVisible = false;
    };
    app().tweens().to(e.text, std::move(p));
  }
}

void MainMenu::chooseMode(int modo) {
  context().modo = modo;
  GlobalRow* global = context().data ? context().data->global : nullptr;
  const Number seen = !global ? Number{} : modo == 0 ? global->tuto_time : global->tuto_move;
  leaveTo(seen.value_or(0) < 1 ? scene::kTutomodo : scene::kStore, modo == 0 ? "Modo VEZ-OZU" : "Modo VUD-OVIR");
}

void MainMenu::setBlocked(bool blocked) {
  time_.press->isBlock = blocked;
  move_.press->isBlock = blocked;
  menuPress_->isBlock = blocked;
  for (Entry& e : entries_) e.press->isBlock = blocked;
}

void MainMenu::leaveTo(const std::string& scene, const char* event) {
  if (leaving_) return;
  leaving_ = true;
  app().analytics().logEvent(event);
  // Nothing more is pressed while the screen flies away.
  setBlocked(true);
  const double h = height();
  for (Entry& e : entries_) {
    app().tweens().cancelAll(*e.text);
    app().tweens().to(e.text, slide(200, outOfViewX(e.side, e.text->width() / 2), std::nullopt, engine::easing::linear));
  }
  app().tweens().cancelAll(*hat_);
  app().tweens().to(hat_, slide(200, std::nullopt, -kHatH / 2, engine::easing::linear));
  slideModeButtons(0, 200, true);
  app().tweens().cancelAll(*menuButton_);
  engine::TweenParams down = slide(200, std::nullopt, h + 30, engine::easing::linear);
  down.onComplete = [this, scene] { app().scenes().gotoScene(scene); };
  app().tweens().to(menuButton_, std::move(down));
}

void MainMenu::exit() {
  setBlocked(true);
  app().tweens().cancelAll(*hat_);
  app().tweens().cancelAll(*menuButton_);
  for (ModeButton* b : {&time_, &move_}) app().tweens().cancelAll(*b->group);
  for (Entry& e : entries_) app().tweens().cancelAll(*e.text);
}

}  // namespace quobs
