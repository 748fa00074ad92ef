/*
 * Shows three stacked answers and an exit pill that drop in on entry and fly up on leaving. A
 * chosen answer stores its number in the shared context and then, like the exit pill, goes through
 * leaveTo, which changes scene once the pill's motion completes.
 */
#include "game/scripts/feedback.h"

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "game/scene_context.h"
#include "game/scene_names.h"

namespace quobs {

namespace {

constexpr double kChoiceStep = 60;
constexpr double kChoiceH = 40;

struct Choice {
  engine::Color colour;
  const char* key;
};
// Top to bottom; the choice's number (1 to 3) is what `color` carries.
constexpr Choice kChoices[] = {
    {{0.286f, 0.863f, 0.329f, 1}, "feedback1"},
    {{0.863f, 0.6f, 0.286f, 1}, "feedback2"},
    {{0.863f, 0.286f, 0.267f, 1}, "feedback3"},
};

}  // namespace

void Feedback::create() {
  const double w = width();
  exit_ = exitPill([this] { leaveTo(scene::kSettings); });
  for (int n = 1; n <= 3; ++n) {
    const Choice& c = kChoices[n - 1];
    // Rest positions are 60 apart around the middle: n = 1 gives -60, 2 gives 0, 3 gives +60.
    const double restY = height() / 2 + (n - 2) * kChoiceStep;
    LabelPill choice = labelPill(view(), w / 2, restY - height(), w - 100, kChoiceH, c.colour, 0.7,
                                 text("feedback", c.key), 20);
    choice.group->id = "feedback " + std::to_string(n);
    presses_.push_back(pressButton(*choice.group, [this, n] {
      context().color = n;
      leaveTo(scene::kVotar);
    }));
    choices_.push_back(choice.group);
  }
}

void Feedback::enter() {
  app().scenes().removeAll();
  leaving_ = false;
  std::vector<engine::Motion> drops{dropTo(exit_, kExitY, 1000)};
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    // Put back above the screen because leaving moved them. The cast comes before the subtraction,
    // as an unsigned 0 - 1 would wrap.
    choices_[i]->y = height() / 2 + (static_cast<double>(i) - 1) * kChoiceStep - height();
    drops.push_back(dropTo(choices_[i], height() / 2 + (static_cast<double>(i) - 1) * kChoiceStep, 1000));
  }
  animate(engine::parallel(std::move(drops)));
}

void Feedback::leaveTo(const std::string& scene) {
  // A second press during the exit motion would otherwise start another scene change.
  if (leaving_) return;
  leaving_ = true;
  for (auto& press : presses_) press->isBlock = true;
  std::vector<engine::Motion> away;
  for (const auto& choice : choices_) {
    away.push_back(engine::tween(choice, {.time = 200, .y = choice->y - height()}));
  }
  animate(engine::parallel(std::move(away)));
  // Only this motion carries the scene change, so it is requested once, not per choice.
  animate(engine::tween(exit_, {.time = 200, .y = -kExitY}),
          {.onComplete = [this, scene] { app().scenes().gotoScene(scene); }, .replace = true});
}

}  // namespace quobs
