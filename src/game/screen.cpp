#include "game/screen.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/input/touch.h"
#include "game/palette.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

std::string orFallback(std::string font) { return font.empty() ? std::string(kFallbackFont) : font; }

}  // namespace

double Screen::width() const { return services_.app.content().width; }
double Screen::height() const { return services_.app.content().height; }

std::string Screen::text(std::string_view section, std::string_view key) const {
  return services_.lenguage.text(section, key);
}

std::string Screen::font() const { return orFallback(services_.lenguage.fontReg()); }
std::string Screen::fontBold() const { return orFallback(services_.lenguage.fontBold()); }

std::shared_ptr<engine::Text> Screen::label(engine::Group& parent, const std::string& s, double x, double y,
                                            const std::string& font, double size) const {
  auto text = engine::make<engine::Text>(parent, s, x, y, font, size);
  text->setFillColor(kInk);
  return text;
}

std::shared_ptr<engine::Image> Screen::image(engine::Group& parent, GwsRow row, double x, double y) const {
  const ImageRecord& record = gws(row);
  return image(parent, row, x, y, record.width, record.height);
}

std::shared_ptr<engine::Image> Screen::image(engine::Group& parent, GwsRow row, double x, double y, double w,
                                             double h) const {
  auto picture = engine::make<engine::Image>(parent, gws(row).path, w, h);
  picture->x = x;
  picture->y = y;
  return picture;
}

engine::TweenId Screen::animate(const engine::Motion& motion, engine::RunParams params) const {
  // Passing the screen itself as the owner is what ties the motion to this screen's life.
  return services_.app.tweens().run(*this, motion, std::move(params));
}

bool Screen::leaveTo(const std::string& scene, std::optional<engine::Motion> motion, engine::SceneEffect effect) {
  if (leaving()) return false;
  if (!app().scenes().has(scene)) {
    engine::logLine(name() + ": no scene named " + scene + " to leave for");
    return false;
  }
  // The closed view is the leaving state: the scene manager opens it again on the next entry.
  view().childrenTouchable = false;
  app().touches().cancelWithin(view());
  auto go = [this, scene, effect] { app().scenes().gotoScene(scene, effect); };
  if (!motion) {
    go();
    return true;
  }
  animate(*motion, {.onComplete = go, .onCancel = go, .replace = true});
  return true;
}

bool Screen::leaving() const { return !view().childrenTouchable; }

std::shared_ptr<PressButton> Screen::pressButton(engine::DisplayObject& object, std::function<void()> action) const {
  return pressButton(object, std::move(action), PressButton::Options{});
}

std::shared_ptr<PressButton> Screen::pressButton(engine::DisplayObject& object, std::function<void()> action,
                                                 PressButton::Options options) const {
  // Captures the sound module and not the screen, so the callback needs only the longer-lived
  // services. A sound the caller chose is kept.
  if (!options.sound) options.sound = [&sounds = services_.sounds] { sounds.playButtonFX(); };
  return PressButton::attach(object, std::move(action), std::move(options));
}

}  // namespace quobs
