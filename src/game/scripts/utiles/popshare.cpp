#include "game/scripts/utiles/popshare.h"

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/display/clip_group.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"
#include "engine/files/paths.h"
#include "engine/native/native_ui.h"
#include "game/display_fonts.h"
#include "game/handover.h"
#include "game/palette.h"
#include "game/press_button.h"
#include "game/screen.h"
#include "game/settings.h"
#include "engine/display/text_fit.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

constexpr double kSharingHeight = 285;
constexpr double kRowHeight = 40;
constexpr double kListInset = 16;

}  // namespace

SlidePanel::SlidePanel(engine::App& app, engine::Group& parent, PanelOptions options)
    : app_(app), options_(std::move(options)) {
  const double w = app.content().width;
  const double h = app.content().height;
  const std::string& where = options_.location;
  const bool side = where == "left" || where == "right";
  width_ = options_.width.value_or(side ? w / 3 : w);
  height_ = options_.height.value_or(side ? h : h / 3);
  // Positions are centres, so both start at mid screen and the branches below move one axis only.
  // With a content height of 480 and a panel 285 high, "bottom" gives outY_ = 480 + 142.5 = 622.5,
  // just below the screen, and inY_ = 480 - 142.5 = 337.5, flush with its lower edge.
  inX_ = outX_ = w / 2;
  inY_ = outY_ = h / 2;
  if (where == "bottom") {
    outY_ = h + height_ / 2;
    inY_ = h - height_ / 2;
  } else if (where == "left") {
    outX_ = -width_ / 2;
    inX_ = width_ / 2;
  } else if (where == "right") {
    outX_ = w + width_ / 2;
    inX_ = w - width_ / 2;
  } else {
    outY_ = -height_ / 2;
    inY_ = height_ / 2;
  }
  group_ = engine::Group::create(&parent);
  group_->x = outX_;
  group_->y = outY_;
}

SlidePanel::~SlidePanel() {
  // The slides' callbacks refer to this object; they end with the group.
  if (!group_->isRemoved()) group_->removeSelf();
}

// shown_ holds the direction last asked for, not where the panel is, so a hide during the slide in
// turns the panel round at once, while a second show changes nothing.
void SlidePanel::show() {
  if (shown_) return;
  shown_ = true;
  slide(true);
}

void SlidePanel::hide() {
  if (!shown_) return;
  shown_ = false;
  slide(false);
}

void SlidePanel::slide(bool in) {
  // An unfinished slide would otherwise go on moving the same x and y as the new one, and its
  // onComplete could still report the state that was given up.
  app_.tweens().cancelAll(*group_);
  engine::TweenParams p;
  p.time = options_.speed;
  p.easing = in ? options_.inEasing : options_.outEasing;
  p.x = in ? inX_ : outX_;
  p.y = in ? inY_ : outY_;
  if (options_.onComplete) {
    p.onComplete = [this, in] {
      completeState_ = in ? "shown" : "hidden";
      options_.onComplete();
    };
  }
  app_.tweens().to(group_, std::move(p));
}

std::unique_ptr<SlidePanel> newPanel(engine::App& app, engine::Group& parent, PanelOptions options) {
  return std::make_unique<SlidePanel>(app, parent, std::move(options));
}

std::unique_ptr<SlidePanel> newSharingPanel(engine::App& app, engine::Group& parent, const SharingOptions& options,
                                            const Handover& handover) {
  PanelOptions layout;
  layout.location = "bottom";
  layout.height = kSharingHeight;
  layout.inEasing = layout.outEasing = engine::easing::outCubic;
  auto panel = newPanel(app, parent, std::move(layout));
  SlidePanel* self = panel.get();
  engine::Group& group = panel->group();
  group.id = "share panel";

  const std::string message = options.mensajeShare + " - " + options.webUrl;
  const std::string image = (app.files().documentsDir() / options.imagenShare).string();
  const std::function<void()> onShared = options.onShared;
  // A service the platform cannot show gets its alert, and the player stays on the pop-up.
  const auto social = [handover, message, onShared](std::string service, std::string imagePath) {
    return [handover, message, onShared, service, imagePath] { handover.social(service, message, imagePath, onShared); };
  };
  struct Row {
    const char* label;
    const char* id;
    std::function<void()> action;
  };
  const Row rows[] = {
      {"Share", "share header", {}},
      {"Facebook", "share facebook", social("facebook", image)},
      {"Twitter", "share twitter", social("twitter", image)},
      {"SinaWeibo", "share sinaweibo", social("sinaWeibo", "")},
      {"Email", "share email", [handover, message, image, onShared] { handover.mail({{}, "", message, {image}}, onShared); }},
      {"Message", "share message", [handover, message] { handover.message(message); }},
      {"Cancel", "share cancel", [self] { self->hide(); }},
  };
  const double listWidth = app.content().width - kListInset;
  const double top = -kRowHeight * std::size(rows) / 2;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    const double y = top + kRowHeight * (i + 0.5);
    auto back = engine::make<engine::Rect>(group, 0, y, listWidth, kRowHeight);
    back->setFillColor(kShareRow);
    back->id = row.id;
    const bool header = !row.action;
    auto label = engine::make<engine::Text>(group, row.label, 0, y, kFallbackFont, header ? 20 : 24);
    label->setFillColor(header ? kShareHeaderInk : kShareLinkInk);
    if (!header) PressButton::attach(*back, row.action, PressButton::Options{});
  }
  return panel;
}

namespace {

std::shared_ptr<engine::Rect> band(engine::Group& g, double y, double height) {
  auto r = engine::make<engine::Rect>(g, 0, y, kShareImageSize, height);
  r->setFillColor(kPaper);
  r->alpha = 0.7;
  return r;
}

std::shared_ptr<engine::Text> blackText(engine::Group& g, const std::string& s, double x, double y,
                                        const std::string& font, double size) {
  auto t = engine::make<engine::Text>(g, s, x, y, font, size);
  t->setFillColor(kInk);
  return t;
}

// The light blue square, and the top band with its title, stepped down to fit the square. A text
// still too long is cut at its edge, so the image is always the square's size.
std::shared_ptr<engine::Group> shareBase(engine::Group& parent, const ShareImageTexts& texts) {
  std::shared_ptr<engine::Group> g = engine::ClipGroup::create(&parent, 0, 0, kShareImageSize, kShareImageSize);
  auto square = engine::make<engine::Rect>(*g, 0, 0, kShareImageSize, kShareImageSize);
  square->setFillColor(kSharePanel);
  band(*g, -145, 40);
  auto title = blackText(*g, texts.title, 0, -145, texts.fontBold, 30);
  engine::fitText(*title, kShareImageSize - 20, engine::SizeSteps{{30, 24, 20}});
  return g;
}

// The bottom band: icon, the word "QUOBS" and the store badge with the language's words on it, laid
// out from the left.
void bottomBand(engine::Group& g, const ShareImageTexts& texts) {
  band(g, 150, 30);
  auto icon = engine::make<engine::Image>(g, "images/menu/icon_share.png", 17, 17);
  icon->x = -65;
  icon->y = 150;
  auto word = blackText(g, "QUOBS", 0, 150, kDisplayFontBold, 16);
  word->x = -65 + 17.0 / 2 + 5 + word->width() / 2;
  auto badge = engine::make<engine::Image>(g, "images/menu/store_share.png", 86, 14);
  badge->x = word->x + word->width() / 2 + 4 + 86.0 / 2;
  badge->y = 150;
  // The words fill the badge right of its arrow, stepped down to fit.
  constexpr double kArrowRoom = 14, kWordsRoom = 86 - kArrowRoom - 4;
  auto words = engine::make<engine::Text>(g, texts.download, badge->x + (kArrowRoom - 4) / 2, 150, texts.fontBold, 7.5);
  words->setFillColor(kInkOnColour);
  engine::fitText(*words, kWordsRoom, engine::SizeSteps{{7.5, 7, 6.5, 6, 5.5, 5}});
}

}  // namespace

std::shared_ptr<engine::Group> composeLogroImage(engine::Group& parent, const Archivement& logro,
                                                 const ShareImageTexts& texts) {
  auto g = shareBase(parent, texts);
  engine::make<engine::Image>(*g, "images/logros/" + logro.imagen + ".png", 250, 250);
  // The quoted phrase when it fits, else the bare phrase a size larger, else the bare phrase.
  constexpr double kFits = 280;
  auto phrase = blackText(*g, texts.quoteOpen + logro.frase + texts.quoteClose, 0, 110, texts.fontReg, 16);
  if (phrase->width() >= kFits) {
    phrase->setText(logro.frase);
    engine::fitText(*phrase, kFits, engine::SizeSteps{{20, 16}});
  }
  bottomBand(*g, texts);
  return g;
}

std::shared_ptr<engine::Group> composeRecordImage(engine::Group& parent, std::int64_t record,
                                                  const ShareImageTexts& texts) {
  auto g = shareBase(parent, texts);
  auto circle = engine::make<engine::Circle>(*g, 0, 0, 90);
  circle->setFillColor(kPaper);
  circle->alpha = 0.7;
  blackText(*g, std::to_string(record), 0, -5, texts.fontBold, 90);
  blackText(*g, "QUOBS", 0, 50, texts.fontBold, 22);
  bottomBand(*g, texts);
  return g;
}

void runShare(engine::App& app, engine::Group& view, SlidePanel* popup, const ShareAction& action,
              const Handover& handover) {
  std::optional<std::string> path;
  std::string error;
  const auto file = app.files().document(action.fileName);
  if (!file || !app.files().ensureDocumentsDir(&error)) {
    engine::logLine("share: no documents directory for " + action.fileName + " " + error);
  } else {
    // Composed in the scene's view and gone again before the next frame is drawn.
    auto holder = engine::Group::create(&view);
    holder->x = app.content().width / 2.0;
    holder->y = app.content().height / 2.0;
    action.compose(*holder);
    if (app.saveJpeg(*holder, file->string())) {
      path = file->string();
    } else {
      engine::logLine("share: could not write the share image " + file->string());
    }
    holder->removeSelf();
  }

  if (isIosModel(app.device().model())) {
    if (popup) popup->show();
    return;
  }
  engine::MailRequest mail;
  mail.body = action.body + " - " + action.webUrl;
  if (path) mail.attachments.push_back(*path);
  handover.mail(mail, action.onShared);
}

}  // namespace quobs
