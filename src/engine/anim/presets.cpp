/*
 * Builds ready-made motions from tween, sequence, call and repeat. Tweening waits until the
 * returned Motion is run, but slideIn, pop and springBack already change the target when called.
 */
#include "engine/anim/presets.h"

namespace engine::presets {

Motion slideIn(const std::shared_ptr<DisplayObject>& target, double dx, double dy, double ms) {
  // Read before the shift below, because the resting place is the tween's end.
  const double x = target->x, y = target->y;
  target->x = x + dx;
  target->y = y + dy;
  return tween(target, {.time = ms, .easing = easing::outCubic, .x = x, .y = y});
}

Motion slideOut(const std::shared_ptr<DisplayObject>& target, double dx, double dy, double ms) {
  // The end is fixed at this call: x 100 with dx 50 gives 150, even if target moves before the
  // motion runs.
  return tween(target, {.time = ms, .easing = easing::outCubic, .x = target->x + dx, .y = target->y + dy});
}

Motion pop(const std::shared_ptr<DisplayObject>& target, double ms, double fromScale) {
  return springBack(target, fromScale, ms);
}

Motion fadeAway(const std::shared_ptr<DisplayObject>& target, double ms) {
  // Weak, so the callback does not keep target alive; lock() yields null once it is gone.
  std::weak_ptr<DisplayObject> handle = target;
  return sequence({tween(target, {.time = ms, .alpha = 0.0}), call([handle] {
                     if (auto o = handle.lock()) o->removeSelf();
                   })});
}

Motion springBack(const std::shared_ptr<DisplayObject>& target, double fromScale, double ms) {
  target->xScale = target->yScale = fromScale;
  return tween(target, {.time = ms, .easing = easing::outElastic, .xScale = 1.0, .yScale = 1.0});
}

Motion pulse(const std::shared_ptr<DisplayObject>& target, double scale, double periodMs, int times) {
  // 900 ms gives 450 up and 450 down, ending at scale 1 whatever the scale was before.
  const double half = periodMs / 2;
  return repeat(sequence({tween(target, {.time = half, .xScale = scale, .yScale = scale}),
                          tween(target, {.time = half, .xScale = 1.0, .yScale = 1.0})}),
                times);
}

}  // namespace engine::presets
