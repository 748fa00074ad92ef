#include "game/scripts/votar.h"

#include <string>

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/files/paths.h"
#include "engine/display/text_fit.h"
#include "game/handover.h"
#include "game/palette.h"
#include "game/scene_context.h"
#include "game/scene_names.h"

namespace quobs {

namespace {

constexpr double kFirstLineY = 100;
constexpr double kLineStep = 20;
constexpr double kFirstButtonY = 210;
constexpr double kButtonStep = 70;
constexpr double kButtonH = 40;
// A line wider than the screen is written smaller until it fits this margin.
constexpr double kLineMargin = 10;

}  // namespace

void Votar::load() {
  const int color = context().color.value_or(0);
  // An unset answer arrives as 0 and is logged too. The value is kept unchanged, since votarPage
  // and the page id in create each map it to the red page.
  if (color < 1 || color > 3) engine::logLine("votar: feedback answer " + std::to_string(color) + " unknown, red page");
  color_ = color;
}

void Votar::create() {
  const double w = width();
  const VotarPage& page = votarPage(color_);
  page_ = engine::Group::create(&view());
  page_->id = "votar page " + std::to_string(color_ >= 1 && color_ <= 3 ? color_ : 3);
  page_->y = -height();
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    const double size = i == 0 ? page.firstLineSize : 13;
    auto line = engine::make<engine::Text>(*page_, text("feedback", page.lines[i]), w / 2,
                                           kFirstLineY + static_cast<double>(i) * kLineStep, font(), size);
    line->setFillColor(kInk);
    line->id = std::string("votar ") + page.lines[i];
    engine::fitText(*line, w - 2 * kLineMargin, engine::ShrinkByOne{8});
  }
  for (std::size_t i = 0; i < page.buttons.size(); ++i) {
    const VotarButton& b = page.buttons[i];
    const double pillW = w - 100;
    LabelPill pill = labelPill(*page_, w / 2, kFirstButtonY + static_cast<double>(i) * kButtonStep, pillW, kButtonH,
                               kTeal, 0.7, text("feedback", b.key), 15);
    pill.group->id = std::string("votar ") + b.key;
    if (b.action == VotarAction::rate && pill.label->width() >= pillW) {
      pill.label->xScale = pill.label->yScale = 0.8;
    }
    pressButton(*pill.group, [this, action = b.action] {
      runVotarAction(action, app().native(), Handover{app().native(), lenguage()}, settings(), app().device().model(),
                     app().files().resourceDir());
    });
  }
  exit_ = exitPill([this] { leave(); });
}

void Votar::enter() {
  app().scenes().removeAll();
  page_->y = -height();
  animate(engine::parallel({dropTo(page_, 0, 1000), dropTo(exit_, kExitY, 1000)}));
}

void Votar::leave() {
  leaveTo(scene::kFeedback, engine::parallel({engine::tween(page_, {.time = 200, .y = page_->y - height()}),
                                              engine::tween(exit_, {.time = 200, .y = -kExitY})}));
}

}  // namespace quobs
