#pragma once

#include "engine/input/keys.h"

namespace engine {

class Accelerometer;

/// The desktop's stand-in for tilting the device: while an arrow key is held the accelerometer
/// reads a pull of strength g towards that edge of the screen (two keys add up); with none held
/// the device lies flat. The app asks it after every other key listener, so a screen that takes
/// the arrow keys for itself (focus navigation) keeps them; setEnabled(false) turns it off.
class ArrowKeyTilt {
 public:
  /// Tilts accelerometer (not owned; it outlives this).
  explicit ArrowKeyTilt(Accelerometer& accelerometer, double strength = 0.7)
      : accelerometer_(accelerometer), strength_(strength) {}
  /// Takes an arrow key's down or up and tilts to match; false for every other key, and for every
  /// key while disabled.
  bool onKey(const KeyEvent& event);
  /// Switches the mapping on or off; off also lets go of the held keys and lays the device flat.
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }

 private:
  void apply();
  Accelerometer& accelerometer_;
  double strength_;
  bool enabled_ = true;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
};

}  // namespace engine
