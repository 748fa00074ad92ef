#pragma once

#include <cstdint>

namespace engine {

/// The one game clock: a fixed logical step of 1000/30 ms fed by an accumulator. Everything that
/// moves (timers, tweens, physics, sprites) reads nowMs(), never the wall clock.
class GameClock {
 public:
  /// Length of one logical frame in ms.
  static constexpr double kFrameMs = 1000.0 / 30.0;

  /// Adds elapsed time (real or virtual) to the accumulator; returns how many whole frames are now due.
  std::int64_t advance(double elapsedMs);
  /// Marks one due frame as run: nowMs() moves on by kFrameMs.
  void runFrame() { ++frames_; }

  /// Game time in ms: frames run times kFrameMs.
  double nowMs() const { return static_cast<double>(frames_) * kFrameMs; }
  /// Total time handed to advance(), whole frames or not.
  double fedMs() const { return fedMs_; }
  /// Frames run since start.
  std::int64_t frames() const { return frames_; }

 private:
  double fedMs_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t due_ = 0;
};

}  // namespace engine
