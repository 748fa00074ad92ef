#include "game/scripts/share_screen.h"

#include "engine/analytics/analytics.h"
#include "engine/app/app.h"
#include "engine/native/native_ui.h"
#include "engine/display/shapes.h"
#include "game/handover.h"
#include "game/palette.h"
#include "game/scripts/data/database.h"
#include "game/scripts/utiles/lenguage.h"
#include "game/settings.h"

namespace quobs {

namespace {

constexpr double kSidePillW = 250;
constexpr double kPillH = 44;
constexpr double kSharePillH = 32;
constexpr double kBackPillW = 100;
constexpr double kBottomMargin = 40;

}  // namespace

std::shared_ptr<engine::Group> ShareScreen::sidePill(Side side, const std::string& label, bool orange,
                                                     const std::string& id, std::function<void()> action) {
  auto group = engine::Group::create(&view());
  group->id = id;
  group->x = side == Side::left ? 0 : width();
  group->y = height() - kBottomMargin;
  auto pill = engine::make<engine::RoundedRect>(*group, 0, 0, kSidePillW, kPillH, kPillH / 2);
  pill->setFillColor(orange ? kSharePill : kPanelBlue);
  // The label sits on the half of the pill that lies inside the screen.
  const double inner = side == Side::left ? kSidePillW / 4 : -kSidePillW / 4;
  auto text = engine::make<engine::Text>(*group, label, inner, 0, fontBold(), 20);
  text->setFillColor(orange ? kInkOnColour : kInk);
  text->id = id + " text";
  engine::fitText(*text, kSidePillW / 2 - 12, engine::SizeSteps{{20, 16, 13}});
  pressButton(*group, std::move(action));
  return group;
}

std::shared_ptr<engine::Group> ShareScreen::sharePill(double x, double y, std::function<void()> action) {
  auto group = engine::Group::create(&view());
  group->id = "share";
  group->x = x;
  group->y = y;
  auto pill = engine::make<engine::RoundedRect>(*group, 0, 0, 60, kSharePillH, kSharePillH / 2);
  pill->setFillColor(kSharePill);
  auto text = engine::make<engine::Text>(*group, this->text("store", "share"), 0, 0, fontBold(), 18);
  text->setFillColor(kInkOnColour);
  text->id = "share text";
  pill->setSize(text->width() + 60, kSharePillH);
  pressButton(*group, std::move(action));
  return group;
}

std::shared_ptr<engine::Group> ShareScreen::backPill(double x, double y, std::function<void()> action) {
  auto group = engine::Group::create(&view());
  group->id = "back";
  group->x = x;
  group->y = y;
  auto pill = engine::make<engine::RoundedRect>(*group, 0, 0, kBackPillW, kPillH, kPillH / 2);
  pill->setFillColor(kMenuPill);
  image(*group, GwsRow::exit, 0, 0);
  pressButton(*group, std::move(action));
  return group;
}

std::shared_ptr<engine::Group> ShareScreen::recordCircle(const std::string& title, long long value) {
  auto group = engine::Group::create(&view());
  auto circle = engine::make<engine::Circle>(*group, 0, 0, 90);
  circle->setFillColor(kPanelBlue);
  circle->alpha = 0.7;
  auto heading = label(*group, title, 0, -120, fontBold(), 32);
  heading->id = "record title";
  auto number = label(*group, std::to_string(value), 0, -5, fontBold(), 90);
  number->id = "record value";
  auto word = label(*group, "QUOBS", 0, 50, fontBold(), 22);
  return group;
}

// Only describes the move; nothing happens until the motion is run, as play() does.
engine::Motion ShareScreen::moveTo(const std::shared_ptr<engine::DisplayObject>& target, double ms,
                                   std::optional<double> x, std::optional<double> y, engine::Easing easing) {
  engine::TweenParams p;
  p.time = ms;
  p.x = x;
  p.y = y;
  p.easing = easing;
  return engine::tween(target, std::move(p));
}

void ShareScreen::prepareSharePanel(const std::string& message, const std::string& imageFile) {
  SharingOptions options{message, imageFile, settings().webUrl, [reward = shareReward_] {
                           if (*reward) (*reward)();
                         }};
  sharePanel_ = newSharingPanel(app(), view(), options, Handover{app().native(), lenguage()});
}

void ShareScreen::share(ShareAction action, std::function<void()> reward) {
  *shareReward_ = reward;
  action.webUrl = settings().webUrl;
  action.onShared = std::move(reward);
  runShare(app(), view(), sharePanel(), action, Handover{app().native(), lenguage()});
}

ShareImageTexts ShareScreen::imageTexts(std::string title) const {
  return {font(), fontBold(), std::move(title), text("share", "cita_abre"), text("share", "cita_cierra"),
          text("share", "descarga")};
}

void ShareScreen::shareLogro(const Archivement& logro) {
  app().analytics().logEvent("COMPARTE LOGRO: " + logro.name);
  ShareAction action;
  action.fileName = "logro.jpg";
  action.body = text("share", "logro");
  const ShareImageTexts texts = imageTexts(logro.name);
  action.compose = [logro, texts](engine::Group& parent) { return composeLogroImage(parent, logro, texts); };
  share(std::move(action), [&db = database()] {
    if (db.getGlobal().compartir_logro.value_or(0) == 0) db.setCompartirLogro(1);
  });
}

void ShareScreen::shareRecord(long long value) {
  app().analytics().logEvent("COMPARTE RECORD");
  ShareAction action;
  action.fileName = "record.jpg";
  action.body = text("share", "record1");
  const ShareImageTexts texts = imageTexts(text("store", "record"));
  action.compose = [value, texts](engine::Group& parent) { return composeRecordImage(parent, value, texts); };
  share(std::move(action), [&db = database()] {
    if (db.getGlobal().compartir_record.value_or(0) == 0) db.setCompartirRecord(1);
  });
}

}  // namespace quobs
