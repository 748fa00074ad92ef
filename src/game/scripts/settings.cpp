#include "game/scripts/settings.h"

#include <algorithm>
#include <array>

#include "engine/analytics/analytics.h"
#include "engine/anim/presets.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "engine/input/keyboard_focus.h"
#include "engine/display/text_fit.h"
#include "game/display_fonts.h"
#include "game/net/ranking_client.h"
#include "game/palette.h"
#include "game/rules/nickname.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/utiles/lenguage.h"
#include "game/scripts/utiles/nick_field.h"

namespace quobs {

namespace {

using engine::easing::linear;
using engine::easing::outBounce;

constexpr double kHalfW = 237;
constexpr double kHalfH = 118;
// How far each half moves away from the middle once the panel has landed: the nickname row's gap.
constexpr double kHalfGap = 30;
constexpr double kSwitchX = 55;
// Wider than the halves, so a nickname of twelve letters fits beside the label.
constexpr double kNickW = 290;
constexpr double kNickH = 40;
constexpr double kFieldH = 45;
constexpr double kTabW = 150;
// A tab at rest reaches this far past its edge; its label keeps to the part on the screen.
constexpr double kTabPast = 20;
constexpr double kTabH = 40;
constexpr double kTabBelow = 40;
constexpr double kTabsDrop = 200;
constexpr double kNameStep = 35;
constexpr double kLanguagesW = 220;

// In language-id order, all in the display face (the letters it lacks in its fallback's). The
// Russian name begins with a Latin P.
constexpr std::array<const char*, kLenguageCount> kLanguageNames{"English", "Español", "中文", "Pусский",
                                                                 "Deutsch", "Português", "Français"};

// A text wider than room is written smaller, a unit at a time, until it fits.
void fitText(engine::Text& text, double room) { engine::fitText(text, room, engine::ShrinkByOne{10}); }

}  // namespace

void SettingsScreen::load() { app().scenes().removeAll(); }

void SettingsScreen::create() {
  exit_ = exitPill([this] { pressExit(); });
  buildMainPanel();
  buildNickRow();
  buildTabs();
  buildLanguagePanel();
}

SettingsScreen::Switch SettingsScreen::makeSwitch(engine::Group& parent, double x, const std::string& caption, bool on,
                                                  const std::string& id) {
  Switch s;
  s.on = on;
  s.group = engine::Group::create(&parent);
  s.group->x = x;
  s.group->y = -kHalfH / 2;
  s.group->id = id;
  // A clear ground the size of the switch, so the whole of it takes the press.
  auto ground = engine::make<engine::Rect>(*s.group, 0, 0, 100, 80);
  ground->alpha = 0.01;
  s.value = engine::make<engine::Text>(*s.group, "", 0, -14, font(), 30);
  auto name = label(*s.group, caption, 0, 22, font(), 20);
  // Each switch keeps to its side of the line between them.
  fitText(*name, 2 * kSwitchX - 14);
  showSwitch(s);
  return s;
}

void SettingsScreen::showSwitch(Switch& s) {
  s.value->setText(text("settings", s.on ? "yes" : "no"));
  s.value->setFillColor(s.on ? kSwitchOn : kSwitchOff);
  s.value->id = s.group->id + (s.on ? " on" : " off");
}

void SettingsScreen::buildMainPanel() {
  const GlobalRow& global = database().getGlobal();
  panel_ = engine::Group::create(&view());
  panel_->x = width() / 2;
  panel_->y = -kHalfH * 2;

  upper_ = engine::Group::create(panel_.get());
  upper_->y = -kHalfH / 2;
  auto upperHalf = image(*upper_, GwsRow::circuloUp, 0, 0, kHalfW, kHalfH);
  upperHalf->alpha = 0.9;
  upperHalf->setFillColor(kPanelBlue);
  auto line = engine::make<engine::Line>(*upper_, 0, -kHalfH / 2 + 30, 0, kHalfH / 2 - 10);
  line->setStrokeColor(kRule);
  music_ = makeSwitch(*upper_, -kSwitchX, text("settings", "music"), global.sound.value_or(1) == 1, "settings music");
  music_.group->y = 12;
  pressButton(*music_.group, [this] { toggleMusic(); });
  fx_ = makeSwitch(*upper_, kSwitchX, text("settings", "fx"), global.fx.value_or(1) == 1, "settings fx");
  fx_.group->y = 12;
  // The effects switch plays its sound itself, after the change, so switching effects on is heard.
  pressButton(*fx_.group, [this] { toggleFx(); }, PressButton::Options{.sound = [] {}});

  lower_ = engine::Group::create(panel_.get());
  lower_->y = kHalfH / 2;
  lower_->id = "settings language";
  auto lowerHalf = image(*lower_, GwsRow::circuloDown, 0, 0, kHalfW, kHalfH);
  lowerHalf->alpha = 0.9;
  lowerHalf->setFillColor(kPanelBlue);
  auto title = label(*lower_, text("settings", "lenguage"), 0, -22, font(), 30);
  auto name = engine::make<engine::Text>(*lower_, text("settings", "idioma"), 0, 18, font(), 45);
  name->setFillColor(kSwitchOff);
  name->id = "settings idioma";
  // The half is round: a long name stays clear of its curve.
  fitText(*name, kHalfW * 0.8);
  fitText(*title, kHalfW * 0.8);
  pressButton(*lower_, [this] { openLanguages(); });
}

void SettingsScreen::buildNickRow() {
  nickRow_ = engine::Group::create(panel_.get());
  nickRow_->alpha = 0;
  auto pill = engine::make<engine::RoundedRect>(*nickRow_, 0, 0, kNickW, kNickH, kNickH / 2);
  pill->setFillColor(kNickPill);
  auto caption = label(*nickRow_, text("settings", "nick"), 0, 0, font(), 22);
  caption->x = -kNickW / 2 + 14 + caption->width() / 2;
  // The field fills the rest of the pill, so the label and the nickname never overlap.
  const double left = caption->x + caption->width() / 2 + 4;
  const double right = kNickW / 2 - 14;
  // Twelve letters of average width (about 0.6 of the size) fit the room the label leaves.
  const double size = std::min(28.0, (right - left) / (kNickMaxBytes * 0.6));
  nick_ = engine::make<engine::TextField>(*nickRow_, (left + right) / 2, 0, right - left, kFieldH, font(), size);
  nick_->id = "settings nick";
  styleNickField(*nick_, database().getGlobal().nick);
  nick_->setEditListener([this](const engine::EditEvent& e) { onNickEdit(e); });
  // Usable only once it is shown, when the panel has landed.
  nick_->isVisible = false;
}

void SettingsScreen::buildTabs() {
  const double y = height() - kTabBelow;
  LabelPill info = labelPill(view(), -kTabW / 2, y, kTabW, kTabH, kTeal, 1, text("settings", "info"), 20);
  fitTabLabel(*info.label, +1);
  infoTab_ = info.group;
  infoTab_->id = "settings info";
  pressButton(*infoTab_, [this] {
    app().analytics().logEvent("INFO");
    leave(scene::kInfo);
  });
  LabelPill feedback =
      labelPill(view(), width() + kTabW / 2, y, kTabW, kTabH, kFeedbackTab, 1, text("settings", "feedback"), 20);
  fitTabLabel(*feedback.label, -1);
  feedbackTab_ = feedback.group;
  feedbackTab_->id = "settings feedback";
  pressButton(*feedbackTab_, [this] {
    app().analytics().logEvent("FEEDBACK");
    leave(scene::kFeedback);
  });
}

void SettingsScreen::fitTabLabel(engine::Text& label, double inward) {
  fitText(label, kTabW - kTabPast - 16);
  label.x = inward * kTabPast / 2;
}

void SettingsScreen::buildLanguagePanel() {
  languages_ = engine::Group::create(&view());
  languages_->x = width() + kLanguagesW;
  languages_->y = height() / 2;
  const double panelH = kLenguageCount * kNameStep + 30;
  auto ground = engine::make<engine::RoundedRect>(*languages_, 0, 0, kLanguagesW, panelH, 16);
  ground->setFillColor(kPanelBlue);
  ground->alpha = 0.8;
  ground->id = "language panel";
  for (int id = 1; id <= kLenguageCount; ++id) {
    const double y = (id - (kLenguageCount + 1) / 2.0) * kNameStep;
    auto name = label(*languages_, kLanguageNames[id - 1], 0, y, kDisplayFont, 24);
    name->id = "language " + std::to_string(id);
    pressButton(*name, [this, id] { chooseLanguage(id); });
  }
}

void SettingsScreen::enter() {
  panelOpen_ = false;
  const double w = width();
  const double h = height();
  const double panelY = h / 2 - 10;
  exit_->y = -kExitY;
  panel_->x = w / 2;
  panel_->y = -kHalfH * 2;
  upper_->y = -kHalfH / 2;
  lower_->y = kHalfH / 2;
  nickRow_->alpha = 0;
  nick_->isVisible = false;
  infoTab_->x = -kTabW / 2;
  feedbackTab_->x = w + kTabW / 2;
  infoTab_->y = feedbackTab_->y = h - kTabBelow;
  languages_->x = w + kLanguagesW;

  // Once the panel has landed the halves part and the nickname row shows between them.
  auto openGap = engine::parallel({
      engine::call([this] { nick_->isVisible = true; }),
      engine::tween(nickRow_, {.time = 200, .alpha = 1}),
      engine::tween(upper_, {.time = 200, .y = -kHalfH / 2 - kHalfGap}),
      engine::tween(lower_, {.time = 200, .y = kHalfH / 2 + kHalfGap}),
  });
  animate(engine::parallel({
      dropTo(exit_, kExitY, 1000),
      engine::tween(infoTab_, {.time = 1000, .delay = 400, .easing = outBounce, .x = kTabW / 2 - kTabPast}),
      engine::tween(feedbackTab_, {.time = 1000, .delay = 400, .easing = outBounce, .x = w - kTabW / 2 + kTabPast}),
      engine::sequence({dropTo(panel_, panelY, 1000, 400), openGap}),
  }));
}

void SettingsScreen::pressExit() {
  // The answer is not used; a failed request is only logged by the client.
  ranking().registerDevice();
  if (panelOpen_) {
    closeLanguages();
  } else {
    leave(scene::kMainmenu);
  }
}

void SettingsScreen::toggleMusic() {
  // The button sound has already played, before the change: heard only with effects on.
  music_.on = !music_.on;
  if (!music_.on) {
    sounds().stopAll();
    if (!database().setSound(0)) engine::logLine("settings: the music setting was not stored");
  } else {
    if (!database().setSound(1)) engine::logLine("settings: the music setting was not stored");
    sounds().playMusic();
  }
  showSwitch(music_);
  animate(engine::presets::springBack(music_.value, 1.2, 1000));
}

void SettingsScreen::toggleFx() {
  fx_.on = !fx_.on;
  if (!database().setFx(fx_.on ? 1 : 0)) engine::logLine("settings: the effects setting was not stored");
  // Off: silent. On: the button sound, now heard.
  if (fx_.on) sounds().playButtonFX();
  showSwitch(fx_);
  animate(engine::presets::springBack(fx_.value, 1.2, 1000));
}

void SettingsScreen::openLanguages() {
  if (panelOpen_ || leaving()) return;
  panelOpen_ = true;
  app().keyboard().clear();
  const double w = width();
  animate(engine::parallel({
      slideTo(panel_, -kHalfW, 300, engine::easing::outCubic),
      slideTo(languages_, w / 2, 600, outBounce),
      engine::tween(infoTab_, {.time = 300, .y = height() - kTabBelow + kTabsDrop}),
      engine::tween(feedbackTab_, {.time = 300, .y = height() - kTabBelow + kTabsDrop}),
  }));
}

void SettingsScreen::closeLanguages() {
  panelOpen_ = false;
  const double w = width();
  animate(engine::parallel({
      slideTo(panel_, w / 2, 600, outBounce),
      slideTo(languages_, w + kLanguagesW, 300, engine::easing::outCubic),
      engine::tween(infoTab_, {.time = 300, .y = height() - kTabBelow}),
      engine::tween(feedbackTab_, {.time = 300, .y = height() - kTabBelow}),
  }));
}

void SettingsScreen::chooseLanguage(int id) {
  if (leaving()) return;
  // The kept table goes before the new id is kept and stored, and everything is built again.
  lenguage().discard();
  context().id_idioma = id;
  if (!database().setLenguaje(id)) engine::logLine("settings: the language was not stored");
  // Screens read the kept table as they are built: request the new one for all of them.
  lenguage().get(id);
  leaveTo(scene::kRemoveLenguaje);
}

void SettingsScreen::onNickEdit(const engine::EditEvent& event) {
  if (!nickEditEnded(*nick_, event, app().keyboard())) return;
  sounds().playButtonFX();
  const std::string nick = settledNick(nick_->text(), database().getGlobal().nick);
  nick_->setText(nick);
  // Stored even when unchanged, as the player confirmed it.
  if (!database().setNick(nick)) engine::logLine("settings: the nickname was not stored");
}

void SettingsScreen::leave(const std::string& scene) {
  if (leaving()) return;
  app().keyboard().clear();
  const double w = width();
  leaveTo(scene, engine::parallel({
                     engine::tween(exit_, {.time = 200, .easing = outBounce, .y = -kExitY}),
                     engine::tween(panel_, {.time = 200, .easing = outBounce, .y = -kHalfH * 2}),
                     slideTo(infoTab_, -kTabW, 200, linear),
                     slideTo(feedbackTab_, w + kTabW, 200, linear),
                 }));
}

}  // namespace quobs
