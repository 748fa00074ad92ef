/*
 * Turns arrow key events into held flags and recomputes the whole tilt from them after each
 * change, so releasing one key leaves the pull of the others.
 */
#include "engine/input/arrow_key_tilt.h"

#include "engine/input/accelerometer.h"

namespace engine {

bool ArrowKeyTilt::onKey(const KeyEvent& event) {
  if (!enabled_) return false;
  bool* held = nullptr;
  if (event.name == "left") held = &left_;
  else if (event.name == "right") held = &right_;
  else if (event.name == "up") held = &up_;
  else if (event.name == "down") held = &down_;
  if (!held) return false;
  *held = event.down;
  apply();
  return true;
}

void ArrowKeyTilt::setEnabled(bool enabled) {
  // Repeating the current state must not let go of held keys.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Releases are not seen while disabled, so a flag left set would stay stuck.
  left_ = right_ = up_ = down_ = false;
  apply();
}

void ArrowKeyTilt::apply() {
  // Opposite keys cancel out; screen y grows downwards, so "up" pulls towards negative y.
  const double x = (right_ ? strength_ : 0) - (left_ ? strength_ : 0);
  const double y = (down_ ? strength_ : 0) - (up_ ? strength_ : 0);
  // At strength 0.7, right and down give (0.7, 0.7), about 0.99 g long, so setTilt does not
  // shorten it.
  accelerometer_.setTilt(x, y);
}

}  // namespace engine
