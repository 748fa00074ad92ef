#include "game/press_button.h"

namespace quobs {

PressButton::PressButton(std::function<void()> action, Options options)
    : action_(std::move(action)), options_(std::move(options)) {}

std::shared_ptr<PressButton> PressButton::attach(engine::DisplayObject& object,
                                                 std::function<void()> action, Options options) {
  auto button = std::make_shared<PressButton>(std::move(action), std::move(options));
  // Every press button can be reached by the keyboard's focus ring, on every screen.
  object.focusable = true;
  object.setTouchListener([button](const engine::TouchEvent& e) { return button->handle(e); });
  return button;
}

std::shared_ptr<PressButton> PressButton::attach(engine::DisplayObject& object,
                                                 std::function<void()> action,
                                                 std::function<void()> sound) {
  Options options;
  options.sound = std::move(sound);
  return attach(object, std::move(action), std::move(options));
}

PressButton::Step PressButton::decide(engine::TouchPhase phase, bool inside) {
  Step step;
  if (blocked()) {
    // Blocked while pressed (the game ended under the finger): the touch ends without an action,
    // and no stale pressed state waits for the unblock.
    const bool ends = phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled;
    if (ends && isFocus_) {
      isFocus_ = isTouch_ = false;
      step.consumed = true;
      step.releaseFocus = true;
      step.alpha = 1.0;
    }
    return step;
  }
  step.consumed = true;
  switch (phase) {
    case engine::TouchPhase::Began:
      isFocus_ = true;
      isTouch_ = true;
      step.takeFocus = true;
      step.alpha = options_.pressedAlpha;
      break;
    case engine::TouchPhase::Moved:
      // A touch that began elsewhere and slides over the button changes nothing.
      if (!isFocus_) break;
      isTouch_ = inside;
      step.alpha = inside ? options_.pressedAlpha : 1.0;
      break;
    case engine::TouchPhase::Ended:
      if (!isFocus_) break;
      isFocus_ = false;
      step.releaseFocus = true;
      step.alpha = 1.0;
      step.fire = isTouch_;
      isTouch_ = false;
      break;
    case engine::TouchPhase::Cancelled:
      if (!isFocus_) break;
      isFocus_ = false;
      isTouch_ = false;
      step.releaseFocus = true;
      step.alpha = 1.0;
      break;
  }
  return step;
}

bool PressButton::handle(const engine::TouchEvent& event) {
  engine::DisplayObject* target = event.target;
  const bool inside = target && target->contentBounds().contains(event.x, event.y);
  const Step step = decide(event.phase, inside);
  if (step.takeFocus) event.touches.setFocus(target, event.id);
  if (step.releaseFocus) event.touches.releaseFocus(event.id);
  if (step.alpha >= 0 && target) target->alpha = step.alpha;
  if (step.fire) {
    if (options_.sound) options_.sound();
    // The action may remove the button and with it this state (a scene change), so it runs
    // from a copy and nothing of the button is touched afterwards.
    auto action = action_;
    if (action) action();
  }
  return step.consumed;
}

}  // namespace quobs
