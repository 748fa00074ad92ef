#include "game/scripts/selectnick.h"

#include "engine/app/app.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"
#include "engine/core/log.h"
#include "engine/input/keyboard_focus.h"
#include "engine/display/text_fit.h"
#include "game/net/ranking_client.h"
#include "game/palette.h"
#include "game/rules/nickname.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/tuto_panel.h"
#include "game/scripts/utiles/nick_field.h"

namespace quobs {

namespace {

constexpr double kTitleY = -kPanelBoxH / 2 + 20;
constexpr double kFieldY = 15;
constexpr double kFieldH = 45;

}  // namespace

void Selectnick::load() { app().scenes().removeAll(); }

std::string Selectnick::storedNick() const {
  return database().cachedGlobal().nick;
}

void Selectnick::create() {
  image(view(), GwsRow::bg, width() / 2, height() / 2);
  panel_ = engine::Group::create(&view());
  panel_->id = "nick panel";
  panel_->x = width() / 2;
  panel_->y = panelAboveY();

  auto box = engine::make<engine::Rect>(*panel_, 0, 0, kPanelBoxW, kPanelBoxH);
  box->setFillColor(kPaper);
  box->alpha = 0.5;
  // A tap on the panel (anywhere but the field) ends the editing; the box takes it so nothing
  // beneath sees it.
  box->setTouchListener([](const engine::TouchEvent&) { return true; });

  auto title = label(*panel_, text("tutorial", "nick"), 0, kTitleY, fontBold(), 28);
  title->id = "nick title";
  // A title wider than the panel in some language is written smaller until it fits.
  engine::fitText(*title, kPanelBoxW - 8, engine::ShrinkByOne{12});

  field_ = engine::make<engine::TextField>(*panel_, 0, kFieldY, kPanelBoxW, kFieldH, font(), 28);
  field_->id = "nick field";
  styleNickField(*field_, storedNick());
  field_->setEditListener([this](const engine::EditEvent& e) { onEdit(e); });

  auto pill = addContinuePill(*panel_, text("tutorial", "seguimos"), fontBold());
  pressButton(*pill, [this] { carryOn(); }, {.inReach = [this] { return panelLanded_; }});
}

void Selectnick::enter() {
  animate(panelDropIn(panel_, height()), {.onComplete = [this] { panelLanded_ = true; }, .replace = true});
}

void Selectnick::onEdit(const engine::EditEvent& event) {
  if (nickEditEnded(*field_, event, app().keyboard())) storeNick();
}

// The settled nickname goes back into the field, so the screen shows what is being stored. An
// unchanged nickname skips the write. A failed write is only logged, and the field keeps the new
// text.
void Selectnick::storeNick() {
  const std::string nick = settledNick(field_->text(), storedNick());
  field_->setText(nick);
  if (nick != storedNick() && !database().setNick(nick)) engine::logLine("selectnick: the nickname was not stored");
}

void Selectnick::carryOn() {
  if (leaving()) return;
  // An edit still open is stored first, so the registration carries the nickname on screen.
  if (field_->hasFocus()) app().keyboard().clear();
  ranking().registerDevice();
  leaveTo(scene::kMainmenu, panelDropOut(panel_, height()));
}

}  // namespace quobs
