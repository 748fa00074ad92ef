#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/lifetime.h"

namespace engine {

/// Identifies one timer; 0 is never used.
using TimerId = std::uint64_t;

/// What a timer callback is told: its id (to cancel itself) and how many times it has fired, this
/// call included.
struct TimerEvent {
  TimerId id;
  int count;
};

/// Timers on game time. A timer fires at most once per frame. Each belongs to an owner (a display
/// object or a scene) and is dropped, unrun, when its owner dies. While the owner's work is held (its
/// scene was left) the timer waits, keeping the rest of its period, and goes on when released.
class TimerManager {
 public:
  /// Endless iterations.
  static constexpr int kForever = 0;

  /// Calls fn every delayMs, iterations times in total (1: once; N: N calls; 0 or less: without end),
  /// the first call delayMs from now. Returns its id.
  TimerId performWithDelay(const Owner& owner, double delayMs, std::function<void(const TimerEvent&)> fn,
                           int iterations = 1);
  /// Stops the timer, keeping the rest of the running period for resume(). False if unknown/paused.
  bool pause(TimerId id);
  /// Restarts a paused timer: the next call comes after the rest of the period kept by pause().
  bool resume(TimerId id);
  /// Cancels the timer; safe from its own callback (it is not called again). Unknown ids are ignored.
  void cancel(TimerId id);
  /// Cancels every timer of owner.
  void cancelAll(const Owner& owner);
  /// Sets game time to nowMs and fires every timer that is due (at most once each).
  void update(double nowMs);
  /// True when id names a live timer that will fire again (paused ones included).
  bool exists(TimerId id) const;
  /// Game time at which the next timer falls due (infinity when none will); nowMs() when one
  /// waits on an owner whose hold changed, which only the next update settles.
  double nextDueMs() const;
  /// Game time the manager was last updated to.
  double nowMs() const { return now_; }

 private:
  struct Entry {
    TimerId id;
    std::weak_ptr<Lifetime> owner;
    double period;
    double due;
    double remaining;  // of the period, while paused
    int iterations;
    int count = 0;
    bool paused = false;  // by pause()
    bool held = false;    // by its owner (left scene)
    bool dead = false;
    std::function<void(const TimerEvent&)> fn;
  };
  // Follows the owner's hold: the period stops at the last update before the hold and goes on from
  // the last update before the release (scene changes happen between updates).
  void followHold(Entry& e, double lastNow);
  Entry* find(TimerId id);
  const Entry* find(TimerId id) const;
  std::vector<Entry> timers_;
  std::vector<Entry> added_;
  TimerId next_ = 1;
  double now_ = 0;
  bool inPass_ = false;
};

}  // namespace engine
