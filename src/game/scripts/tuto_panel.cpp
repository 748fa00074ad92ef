#include "game/scripts/tuto_panel.h"

#include "engine/anim/easing.h"
#include "engine/anim/tween.h"
#include "engine/display/text.h"
#include "engine/display/text_fit.h"
#include "game/palette.h"

namespace quobs {

namespace {

constexpr double kDropMs = 700;
constexpr double kFitWidth = 210;
constexpr double kLineSpacing = 1.2;

}  // namespace

std::shared_ptr<engine::RoundedRect> addContinuePill(engine::Group& panel, const std::string& text, const std::string& fontBold) {
  auto pill = engine::make<engine::RoundedRect>(panel, 0, kPanelPillY, kPanelBoxW, kPanelPillH, kPanelPillH / 2);
  pill->setFillColor(kPaper);
  pill->id = "continue";
  auto label = engine::make<engine::Text>(panel, text, 0, kPanelPillY, fontBold, 20);
  label->setFillColor(kInk);
  label->id = "continue text";
  return pill;
}

// The pill's bottom edge is the lowest point, 83 + 15 = 98 below the origin, so y = -108 keeps it
// 10 above the screen.
double panelAboveY() { return -(kPanelPillY + kPanelPillH / 2) - 10; }

// Here the box's top edge counts: on a height of 480 the result is 550, which puts that edge at
// 490.
double panelBelowY(double contentHeight) { return contentHeight + kPanelBoxH / 2 + 10; }

engine::Motion panelDropIn(const std::shared_ptr<engine::Group>& panel, double contentHeight) {
  return engine::tween(panel, {.time = kDropMs, .easing = engine::easing::outBounce, .y = contentHeight / 2});
}

engine::Motion panelDropOut(const std::shared_ptr<engine::Group>& panel, double contentHeight) {
  return engine::tween(panel,
                       {.time = kDropMs, .easing = engine::easing::outBounce, .y = panelBelowY(contentHeight)});
}

std::shared_ptr<engine::Group> makeTutoPanel(engine::Group& parent, double x, const std::vector<PanelLine>& lines,
                                             const std::string& seguimos, const std::string& fontBold) {
  auto panel = engine::Group::create(&parent);
  panel->id = "tuto panel";
  panel->x = x;
  panel->y = panelAboveY();
  auto box = engine::make<engine::Rect>(*panel, 0, 0, kPanelBoxW, kPanelBoxH);
  box->setFillColor(kPaper);
  box->alpha = 0.5;

  // The lines stand one under the other, the block centred in the box.
  double total = 0;
  for (const PanelLine& line : lines) total += line.size * kLineSpacing;
  double top = -total / 2;
  int n = 0;
  for (const PanelLine& line : lines) {
    const double pitch = line.size * kLineSpacing;
    auto text = engine::make<engine::Text>(*panel, line.text, 0, top + pitch / 2, fontBold, line.size);
    text->setFillColor(kInk);
    text->id = "tuto line " + std::to_string(++n);
    if (line.fit) engine::fitText(*text, kFitWidth, engine::SizeSteps{{line.size, line.size * 0.9, line.size * 0.7}});
    top += pitch;
  }
  addContinuePill(*panel, seguimos, fontBold);
  return panel;
}

}  // namespace quobs
