#include "game/scripts/feedback.h"

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "game/palette.h"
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
    {kAnswerGreen, "feedback1"},
    {kAnswerOrange, "feedback2"},
    {kAnswerRed, "feedback3"},
};

}  // namespace

void Feedback::create() {
  const double w = width();
  exit_ = exitPill([this] { leave(scene::kSettings); });
  for (int n = 1; n <= 3; ++n) {
    const Choice& c = kChoices[n - 1];
    const double restY = height() / 2 + (n - 2) * kChoiceStep;
    LabelPill choice = labelPill(view(), w / 2, restY - height(), w - 100, kChoiceH, c.colour, 0.7,
                                 text("feedback", c.key), 20);
    choice.group->id = "feedback " + std::to_string(n);
    pressButton(*choice.group, [this, n] {
      context().color = n;
      leave(scene::kVotar);
    });
    choices_.push_back(choice.group);
  }
}

void Feedback::enter() {
  app().scenes().removeAll();
  std::vector<engine::Motion> drops{dropTo(exit_, kExitY, 1000)};
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    choices_[i]->y = height() / 2 + (static_cast<double>(i) - 1) * kChoiceStep - height();
    drops.push_back(dropTo(choices_[i], height() / 2 + (static_cast<double>(i) - 1) * kChoiceStep, 1000));
  }
  animate(engine::parallel(std::move(drops)));
}

void Feedback::leave(const std::string& scene) {
  std::vector<engine::Motion> away{engine::tween(exit_, {.time = 200, .y = -kExitY})};
  for (const auto& choice : choices_) {
    away.push_back(engine::tween(choice, {.time = 200, .y = choice->y - height()}));
  }
  leaveTo(scene, engine::parallel(std::move(away)));
}

}  // namespace quobs
