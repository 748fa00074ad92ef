#include "game/scripts/menu_screen.h"

#include "engine/anim/tween.h"
#include "engine/display/shapes.h"
#include "game/palette.h"

namespace quobs {

namespace {

constexpr double kExitW = 100;
constexpr double kExitH = 44;

}  // namespace

std::shared_ptr<engine::Group> MenuScreen::exitPill(std::function<void()> action) {
  auto group = engine::Group::create(&view());
  group->id = "back";
  group->x = kExitX;
  group->y = -kExitH;
  auto pill = engine::make<engine::RoundedRect>(*group, 0, 0, kExitW, kExitH, kExitH / 2);
  pill->setFillColor(kMenuPill);
  pill->alpha = 0.5;
  // The icon sits on the half of the pill that lies inside the screen.
  image(*group, GwsRow::exit, kExitW / 4, 0);
  pressButton(*group, std::move(action));
  return group;
}

LabelPill MenuScreen::labelPill(engine::Group& parent, double x, double y, double w, double h, engine::Color colour,
                                double alpha, const std::string& caption, double size) {
  auto group = engine::Group::create(&parent);
  group->x = x;
  group->y = y;
  auto pill = engine::make<engine::RoundedRect>(*group, 0, 0, w, h, h / 2);
  pill->setFillColor(colour);
  pill->alpha = alpha;
  auto text = label(*group, caption, 0, 0, font(), size);
  return {group, text};
}

engine::Motion MenuScreen::dropTo(const std::shared_ptr<engine::DisplayObject>& target, double y, double ms,
                                  double delay) {
  return engine::tween(target, {.time = ms, .delay = delay, .easing = engine::easing::outBounce, .y = y});
}

engine::Motion MenuScreen::slideTo(const std::shared_ptr<engine::DisplayObject>& target, double x, double ms,
                                   engine::Easing easing) {
  return engine::tween(target, {.time = ms, .easing = easing, .x = x});
}

}  // namespace quobs
