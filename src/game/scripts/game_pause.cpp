#include "game/scripts/game_pause.h"

#include "engine/app/app.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"
#include "game/palette.h"
#include "game/press_button.h"

namespace quobs {

namespace {

// The resume pill is centred on the screen's left edge, so only its right half (with the icon)
// shows; out of view it sits one width further left.
constexpr double kResumeY = 35;
constexpr double kResumeOutX = -100;

}  // namespace

GamePause::GamePause(engine::App& app, engine::Group& menuLayer, engine::Group& resumeLayer, const std::string& font,
                     const std::string& restartText, const std::string& mainmenuText, const std::string& exitIcon,
                     double iconW, double iconH, Actions actions)
    : app_(app) {
  const double w = app.content().width;
  const double h = app.content().height;
  menu_ = engine::Group::create(&menuLayer);
  menu_->x = w;
  auto restart = engine::make<engine::Text>(*menu_, restartText, w / 2, h / 2 - 20, font, 24);
  restart->setFillColor(kInk);
  restart->id = "restart";
  auto mainmenu = engine::make<engine::Text>(*menu_, mainmenuText, w / 2, h / 2 + 20, font, 24);
  mainmenu->setFillColor(kInk);
  mainmenu->id = "mainmenu";
  PressButton::attach(*restart, actions.restart, {.inReach = actions.entriesInReach, .sound = actions.sound});
  PressButton::attach(*mainmenu, actions.mainmenu, {.inReach = actions.entriesInReach, .sound = actions.sound});

  resumeGroup_ = engine::Group::create(&resumeLayer);
  resumeGroup_->x = kResumeOutX;
  resumeGroup_->y = kResumeY;
  resumeGroup_->id = "resume";
  auto pill = engine::make<engine::RoundedRect>(*resumeGroup_, 0, 0, 100, 44, 22);
  pill->setFillColor(kHubPill);
  pill->alpha = 0.5;
  auto icon = engine::make<engine::Image>(*resumeGroup_, exitIcon, iconW, iconH);
  icon->x = 20;
  PressButton::attach(*resumeGroup_, actions.resume, {.inReach = actions.resumeInReach, .sound = actions.sound});
}

engine::Motion GamePause::menuIn() const {
  return engine::tween(menu_, {.time = 800, .easing = engine::easing::outBounce, .x = 0.0});
}

engine::Motion GamePause::menuOut() const { return engine::tween(menu_, {.time = 200, .x = app_.content().width}); }

engine::Motion GamePause::resumeIn() const {
  return engine::tween(resumeGroup_, {.time = 300, .easing = engine::easing::outBounce, .x = 0.0});
}

engine::Motion GamePause::resumeOut() const {
  return engine::tween(resumeGroup_, {.time = 500, .easing = engine::easing::outBounce, .x = kResumeOutX});
}

}  // namespace quobs
