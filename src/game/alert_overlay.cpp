#include "game/alert_overlay.h"

#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"
#include "engine/native/native_ui.h"
#include "engine/ui/focus_navigator.h"
#include "game/palette.h"
#include "game/press_button.h"
#include "game/screen.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

constexpr double kPanelShare = 0.85;  // of the content's width
constexpr double kPad = 16;
constexpr double kTitleSize = 20;
constexpr double kMessageSize = 15;
constexpr double kButtonHeight = 40;
constexpr double kButtonTextSize = 16;
constexpr double kGap = 10;

std::string orFallback(std::string font) { return font.empty() ? kFallbackFont : font; }

}  // namespace

AlertOverlay::AlertOverlay(engine::App& app, const Lenguage& lenguage, std::function<void()> buttonSound)
    : app_(app), lenguage_(lenguage), buttonSound_(std::move(buttonSound)) {}

// The modal key handler and the buttons' callbacks hold this, so they have to go before the object
// does.
AlertOverlay::~AlertOverlay() { remove(); }

void AlertOverlay::update() {
  const auto& pending = app_.native().pendingAlert();
  if (!pending) {
    if (group_) remove();
    return;
  }
  // Only the serial is compared, not the texts, so an alert already on screen is not rebuilt every
  // frame.
  if (group_ && shown_ == app_.native().alertSerial()) return;
  remove();
  build(*pending);
}

void AlertOverlay::build(const engine::Alert& alert) {
  shown_ = app_.native().alertSerial();
  buttons_ = static_cast<int>(alert.buttons.size());
  const double w = app_.content().width, h = app_.content().height;
  const std::string font = orFallback(lenguage_.fontReg()), bold = orFallback(lenguage_.fontBold());

  group_ = engine::Group::create(&app_.overlay());
  group_->id = "alert overlay";
  // The shade reaches past the content into the letterbox, so no touch anywhere gets beneath.
  auto shade = engine::make<engine::Rect>(*group_, w / 2, h / 2, 3 * w, 3 * h);
  shade->setFillColor(kAlertShade);
  shade->id = "alert shade";
  shade->setTouchListener([](const engine::TouchEvent&) { return true; });

  panel_ = engine::Group::create(group_.get());
  panel_->id = "alert";
  const double pw = w * kPanelShare, inner = pw - 2 * kPad;
  auto back = engine::make<engine::RoundedRect>(*panel_, 0, 0, pw, 100, 14);
  back->setFillColor(kPaper);
  back->setStrokeColor(kAlertEdge);
  back->setStrokeWidth(3);

  auto title = engine::make<engine::Text>(*panel_, alert.title, 0, 0, bold, kTitleSize, inner);
  title->setFillColor(kAlertInk);
  title->id = "alert title";
  auto message = engine::make<engine::Text>(*panel_, alert.message, 0, 0, font, kMessageSize, inner);
  message->setFillColor(kAlertMessageInk);
  message->id = "alert message";

  // Two buttons side by side (first on the left), more stacked, none: one that only closes it.
  const int count = std::max(1, buttons_);
  const bool row = count <= 2;
  const double bw = row ? (inner - (count - 1) * kGap) / count : inner;
  const double buttonsHeight = row ? kButtonHeight : count * kButtonHeight + (count - 1) * kGap;
  const double titleH = alert.title.empty() ? 0 : title->height();
  const double messageH = alert.message.empty() ? 0 : message->height();
  const double ph = kPad + titleH + (titleH > 0 ? kGap : 0) + messageH + (messageH > 0 ? kGap : 0) + kGap +
                    buttonsHeight + kPad;
  back->setSize(pw, ph);
  double y = -ph / 2 + kPad;
  title->y = y + titleH / 2;
  y += titleH + (titleH > 0 ? kGap : 0);
  message->y = y + messageH / 2;
  y += messageH + (messageH > 0 ? kGap : 0) + kGap;

  for (int i = 0; i < count; ++i) {
    const int number = buttons_ == 0 ? 0 : i + 1;
    auto button = engine::Group::create(panel_.get());
    button->id = "alert button " + std::to_string(i + 1);
    button->x = row ? -inner / 2 + bw / 2 + i * (bw + kGap) : 0;
    button->y = row ? y + kButtonHeight / 2 : y + kButtonHeight / 2 + i * (kButtonHeight + kGap);
    auto pill = engine::make<engine::RoundedRect>(*button, 0, 0, bw, kButtonHeight, kButtonHeight / 2);
    pill->setFillColor(kAlertButton);
    auto label = engine::make<engine::Text>(*button, buttons_ == 0 ? "OK" : alert.buttons[static_cast<std::size_t>(i)],
                                            0, 0, bold, kButtonTextSize, bw - 12);
    label->setFillColor(kAlertInk);
    label->id = button->id + " text";
    PressButton::attach(*button, [this, number] { answer(number); }, buttonSound_);
  }
  panel_->x = w / 2;
  panel_->y = h / 2;

  pressed_.clear();
  modal_ = std::make_unique<engine::Owner>();
  app_.keys().setModal(*modal_, [this](const engine::KeyEvent& e) { return onKey(e); });
  app_.focus().setScope(panel_);
}

// Also runs when nothing is shown, from update and the destructor. The focus is touched only if a
// group exists, so that the first alert's build does not go through clearing it here.
void AlertOverlay::remove() {
  modal_.reset();
  app_.keys().clearModal();
  if (group_) {
    app_.focus().setScope(nullptr);
    app_.focus().clear();
    group_->removeSelf();
  }
  group_.reset();
  panel_.reset();
}

void AlertOverlay::answer(int button) {
  // The overlay goes first: the answer may open the next alert, or end the program.
  remove();
  // button is a copy, so it outlasts the removal of the control whose callback passed it.
  app_.native().answerAlert(button);
}

bool AlertOverlay::onKey(const engine::KeyEvent& e) {
  const std::string& k = e.name;
  if (e.down) {
    // Tab and the arrows move the ring over the alert's buttons at once.
    if (k == "tab" || k == "up" || k == "down" || k == "left" || k == "right") {
      // These keys are not put in pressed_, so their release stops at the erase test below.
      app_.focus().onKey(e);
      return true;
    }
    // A set, so a key reported down several times while held still counts as one press.
    pressed_.insert(k);
    return true;
  }
  // A key answers on its release, and only when it went down over the alert: the Enter that
  // opened it, let go a moment later, answers nothing, and no release leaks to the screen.
  if (pressed_.erase(k) == 0) return true;
  if (k == "back") {
    if (buttonSound_) buttonSound_();
    answer(buttons_ == 0 ? 0 : 1);
  } else if (k == "return" || k == "keypad enter" || k == "space") {
    // A focused button answers through its own touch handling. With none focused, Space does
    // nothing and Enter goes on to the last button.
    if (app_.focus().press()) return true;
    if (k == "space") return true;
    if (buttonSound_) buttonSound_();
    // buttons_ is both the count and the last button's number, and it is already 0 when the alert
    // has none. The sound is played here because this path bypasses PressButton.
    answer(buttons_);
  }
  return true;
}

}  // namespace quobs
