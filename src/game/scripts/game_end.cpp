#include "game/scripts/game_end.h"

#include "engine/app/app.h"
#include "engine/display/text.h"
#include "game/palette.h"

namespace quobs {

GameEnd::GameEnd(engine::App& app, engine::Group& curtainLayer, engine::Group& bannerLayer, const std::string& font,
                 const std::string& finalText)
    : app_(app) {
  const double w = app.content().width;
  const double h = app.content().height;
  curtain_ = engine::make<engine::Rect>(curtainLayer, w / 2, h / 2, w, h);
  curtain_->setFillColor(kPaper);
  curtain_->alpha = 0;
  curtain_->id = "curtain";

  banner_ = engine::Group::create(&bannerLayer);
  banner_->x = 2 * w;
  banner_->y = h / 2;
  banner_->isVisible = false;
  banner_->id = "final";
  auto pill = engine::make<engine::RoundedRect>(*banner_, 0, 0, 50, 36, 18);
  pill->setFillColor(kPaper);
  pill->alpha = 0.9;
  auto text = engine::make<engine::Text>(*banner_, finalText, 0, 0, font, 30);
  text->setFillColor(kInk);
  // The pill is as wide as the text plus 50; the text is measured once it is on the stage.
  pill->setSize(text->width() + 50, 36);
}

engine::Motion GameEnd::show() {
  banner_->isVisible = true;
  return engine::parallel({
      engine::tween(curtain_, {.time = 200, .alpha = 0.5}),
      engine::tween(banner_, {.time = 500, .easing = engine::easing::outBounce, .x = app_.content().width / 2}),
  });
}

engine::Motion GameEnd::leave() const {
  return engine::parallel({
      engine::tween(curtain_, {.time = 200, .alpha = 0.0}),
      engine::tween(banner_, {.time = 200, .easing = engine::easing::outBounce, .x = -2 * app_.content().width}),
  });
}

}  // namespace quobs
