#include "game/scripts/mainmenu.h"

#include "engine/analytics/analytics.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/display/shapes.h"
#include "game/palette.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"

namespace quobs {

namespace {

using engine::easing::linear;
using engine::easing::outBounce;

constexpr double kHatW = 186;
constexpr double kHatH = 216;
constexpr double kPillW = 230;
constexpr double kPillH = 44;
// A mode button's reference point sits this far from its pill's inner end, so the two pills,
// resting kModeRestOffset left and right of the centre, leave a small gap between them.
constexpr double kInnerReach = 45;
// The one resting place of the mode buttons, on entry and when the menu closes.
constexpr double kModeRestOffset = 50;
constexpr double kIconPad = 12;
constexpr double kLabelGap = 6;
constexpr double kMenuRestRise = 40;
constexpr double kMenuOpenRise = 180;
constexpr double kMenuOutBelow = 30;

}  // namespace

MainMenu::ModeButton MainMenu::makeModeButton(int modo, const std::string& caption, GwsRow icon, double side) {
  ModeButton button;
  button.side = side;
  button.group = engine::Group::create(&view());
  button.group->id = modo == 0 ? "mode time" : "mode move";
  // The pill runs from kInnerReach towards the centre out past the screen's edge.
  const double innerEnd = -side * kInnerReach;
  auto pill =
      engine::make<engine::RoundedRect>(*button.group, innerEnd + side * kPillW / 2, 0, kPillW, kPillH, kPillH / 2);
  pill->setFillColor(kPaper);
  pill->alpha = 0.7;
  const double iconX = innerEnd + side * (kIconPad + 19);
  image(*button.group, icon, iconX, 0);
  auto text = label(*button.group, caption, 0, 0, font(), 20);
  if (text->width() >= 80) text->setSize(15);
  // The time label stands left of its icon, the moves label right of it.
  text->x = iconX + side * (19 + kLabelGap + text->width() / 2);
  // The mode buttons take touches while the menu is closed, the menu's entries while it is open.
  pressButton(*button.group, [this, modo] { chooseMode(modo); }, {.inReach = [this] { return !menuOpen_; }});
  return button;
}

void MainMenu::create() {
  const double h = height();
  auto words = [this](const char* key) { return text("mainmenu", key); };

  hat_ = image(view(), GwsRow::sombrero, width() / 2, -kHatH / 2, kHatW, kHatH);
  hat_->id = "hat";
  time_ = makeModeButton(0, words("run"), GwsRow::btnTime2, -1);
  move_ = makeModeButton(1, words("tap"), GwsRow::btnMove2, +1);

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
    entry.text = engine::make<engine::Text>(view(), words(d.key), 0, h - d.rise, font(), 20);
    entry.text->setFillColor(kInk);
    entry.text->id = std::string("menu ") + d.key;
    entry.side = d.side;
    pressButton(*entry.text, [this, scene = d.scene, event = d.event] { leave(scene, event); },
                {.inReach = [this] { return menuOpen_; }});
    entries_.push_back(entry);
  }

  menuButton_ = label(view(), words("menu"), width() / 2, h + kMenuOutBelow, font(), 24);
  menuButton_->id = "menu";
  pressButton(*menuButton_, [this] { toggleMenu(); });
}

void MainMenu::enter() {
  app().scenes().removeAll();
  sounds().playMusic();
  // A player fresh from the first-run tutorial can only choose a mode on this visit; read before
  // the tutorial counts as seen, from now on.
  const bool firstVisit = database().cachedGlobal().tutorial.value_or(0) < 1;
  database().setTutorial();

  // Every visit starts from the closed menu with everything out of view.
  menuOpen_ = false;
  for (ModeButton* b : {&time_, &move_}) {
    b->group->isVisible = true;
    b->group->x = modeOutX(b->side);
    b->group->y = height() / 2 + 50;
  }
  for (Entry& e : entries_) {
    e.text->isVisible = false;
    e.text->x = entryOutX(e);
  }
  menuButton_->isVisible = !firstVisit;
  menuButton_->setText(text("mainmenu", "menu"));
  menuButton_->y = height() + kMenuOutBelow;
  hat_->y = -kHatH / 2;

  // Touchable at once: the entry animations never hold input back.
  // Whatever a former visit left running gives way to the entry.
  animate(engine::parallel({
      engine::tween(hat_, {.time = 1200, .easing = outBounce, .y = height() / 2 - 100}),
      menuButtonTo(kMenuRestRise, 1200),
      modeButtonsTo(kModeRestOffset, 400),
  }));
}

double MainMenu::modeOutX(double side) const { return side < 0 ? -kInnerReach - 5 : width() + kInnerReach + 5; }

double MainMenu::entryOutX(const Entry& entry) const {
  const double halfWidth = entry.text->width() / 2;
  return entry.side < 0 ? -halfWidth - 10 : width() + halfWidth + 10;
}

engine::Motion MainMenu::modeButtonsTo(double offset, double ms) const {
  std::vector<engine::Motion> moves;
  for (const ModeButton* b : {&time_, &move_}) {
    moves.push_back(engine::tween(b->group, {.time = ms, .easing = outBounce, .x = width() / 2 + b->side * offset}));
  }
  return engine::parallel(std::move(moves));
}

engine::Motion MainMenu::modeButtonsOut(double ms) const {
  std::vector<engine::Motion> moves;
  for (const ModeButton* b : {&time_, &move_}) {
    moves.push_back(engine::sequence({engine::tween(b->group, {.time = ms, .easing = linear, .x = modeOutX(b->side)}),
                                      engine::call([group = b->group.get()] { group->isVisible = false; })}));
  }
  return engine::parallel(std::move(moves));
}

engine::Motion MainMenu::entriesOut(double ms) const {
  std::vector<engine::Motion> moves;
  for (const Entry& e : entries_) {
    moves.push_back(engine::sequence({engine::tween(e.text, {.time = ms, .easing = linear, .x = entryOutX(e)}),
                                      engine::call([text = e.text.get()] { text->isVisible = false; })}));
  }
  return engine::parallel(std::move(moves));
}

engine::Motion MainMenu::menuButtonTo(double rise, double ms) const {
  return engine::tween(menuButton_, {.time = ms, .easing = outBounce, .y = height() - rise});
}

void MainMenu::toggleMenu() {
  if (menuOpen_) {
    closeMenu();
  } else {
    openMenu();
  }
}

void MainMenu::openMenu() {
  menuOpen_ = true;
  // The entries take touches in place of the mode buttons, which leave to their sides while the
  // menu is open; the button turns into the closing one and moves up as the entries slide in.
  for (Entry& e : entries_) e.text->isVisible = true;
  menuButton_->setText(text("mainmenu", "exit"));
  std::vector<engine::Motion> entriesIn;
  for (const Entry& e : entries_) {
    entriesIn.push_back(engine::tween(e.text, {.time = 700, .easing = outBounce, .x = width() / 2}));
  }
  animate(engine::parallel(
      {menuButtonTo(kMenuOpenRise, 700), modeButtonsOut(100), engine::parallel(std::move(entriesIn))}));
}

void MainMenu::closeMenu() {
  menuOpen_ = false;
  // The mode buttons take touches again and come back to where they entered; the button returns
  // and the entries slide out.
  menuButton_->setText(text("mainmenu", "menu"));
  for (ModeButton* b : {&time_, &move_}) b->group->isVisible = true;
  animate(engine::parallel({menuButtonTo(kMenuRestRise, 700), modeButtonsTo(kModeRestOffset, 400), entriesOut(200)}));
}

void MainMenu::chooseMode(int modo) {
  context().modo = modo;
  const GlobalRow& global = database().cachedGlobal();
  const Number seen = modo == 0 ? global.tuto_time : global.tuto_move;
  // The mode tutorial comes first on a mode's first visit; the hub every other time.
  leave(seen.value_or(0) < 1 ? scene::kTutomodo : scene::kStore, modo == 0 ? "Modo VEZ-OZU" : "Modo VUD-OVIR");
}

void MainMenu::leave(const std::string& scene, const char* event) {
  if (leaving()) return;
  app().analytics().logEvent(event);
  leaveTo(scene, engine::parallel({
                     entriesOut(200),
                     engine::tween(hat_, {.time = 200, .easing = linear, .y = -kHatH / 2}),
                     modeButtonsOut(200),
                     engine::tween(menuButton_, {.time = 200, .easing = linear, .y = height() + kMenuOutBelow}),
                 }));
}

}  // namespace quobs
