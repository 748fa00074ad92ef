#pragma once

#include <functional>

#include "engine/core/lifetime.h"
#include "engine/input/owned_listeners.h"

namespace engine {

/// One accelerometer reading: the direction of gravity in g on the device's axes, x towards the
/// screen's right edge, y towards its bottom edge, z out of the screen. A device lying flat, face
/// up, reads (0, 0, -1); tilted with its right edge down, x grows towards 1.
struct AccelerometerEvent {
  double xGravity = 0;
  double yGravity = 0;
  double zGravity = -1;
  double timeMs = 0;  ///< game time of the reading
};

/// The device's tilt, read once per logical frame and delivered to every listener (none consumes
/// it). Listeners die with their owner and wait while its work is held (a left scene); changes
/// during a delivery apply from the next one. Headless the tilt is set by `tilt X Y`; on the
/// desktop by the arrow keys (ArrowKeyTilt).
class Accelerometer {
 public:
  /// Adds fn for owner; returns its id.
  ListenerId add(const Owner& owner, std::function<void(const AccelerometerEvent&)> fn);
  /// Removes a listener (not called again, even later in this delivery). Unknown ids are ignored.
  void remove(ListenerId id);
  /// Sets the in-plane pull of gravity in g; a pull longer than 1 g is cut to 1 g in its direction
  /// and z follows so the reading stays 1 g long. False, and nothing changes, for a non-finite value.
  bool setTilt(double x, double y);
  /// The current reading (its timeMs is that of the last delivery).
  const AccelerometerEvent& reading() const { return reading_; }
  /// True while some live listener is not held (a screen in view reads the tilt).
  bool listening() const;
  /// Delivers the current reading, stamped nowMs, to every live listener; the app calls it each frame.
  void update(double nowMs);

 private:
  AccelerometerEvent reading_;
  OwnedListeners<const AccelerometerEvent&> listeners_;
};

}  // namespace engine
