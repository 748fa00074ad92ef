#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/motion.h"
#include "engine/core/lifetime.h"
#include "engine/display/display_object.h"

namespace engine {

/// Identifies one running tween or motion; 0 is never used.
using TweenId = std::uint64_t;

/// Callbacks and options of a whole motion started with TweenManager::run.
struct RunParams {
  /// Runs once when the whole motion ends.
  std::function<void()> onComplete = {};
  /// Runs once when the motion is cancelled before its end (instead of onComplete).
  std::function<void()> onCancel = {};
  /// Before it starts, cancels whatever already moves a property this motion moves, on any object.
  bool replace = false;
};

/// Runs every tween and motion once per frame. Tweens added or cancelled during a pass (from a
/// callback) take effect after the pass; a tween started in a completion callback gets the time the
/// finished tween left over, so chains do not drift. Work whose target or owner is gone is dropped
/// unrun (no callback); work whose owner or moved object holds its work (a left scene) waits.
class TweenManager {
 public:
  /// Starts a tween of target towards params; returns its id. The tween dies with target and with
  /// params.owner; params.replace first cancels what already moves the properties it moves.
  TweenId to(const std::shared_ptr<DisplayObject>& target, TweenParams params);
  /// Starts motion for owner (it dies and waits with owner); returns its id.
  TweenId run(const Owner& owner, const Motion& motion, RunParams params = {});
  /// Moves a number for owner (a counting score); returns its id.
  TweenId value(const Owner& owner, ValueParams params);
  /// Cancels one tween or motion, running its onCancel (and that of the steps under way) at once.
  /// Unknown or finished ids are ignored.
  void cancel(TweenId id);
  /// Cancels every tween and motion that moves any of properties of target (by default any at all).
  void cancelAll(const DisplayObject& target, Properties properties = kAllProperties);
  /// Cancels every tween and motion.
  void cancelAll();
  /// Advances all tweens by deltaMs and runs the callbacks of those that completed.
  void update(double deltaMs);
  /// Number of tweens and motions still running (cancelled and dead ones excluded, held ones in).
  std::size_t active() const;
  /// True while some tween will move in the next update (held ones wait, and do not count).
  bool anyRunning() const;

 private:
  struct Entry {
    TweenId id = 0;
    std::unique_ptr<MotionRun> run;
    std::weak_ptr<Lifetime> owner;
    bool hasOwner = false;
    std::weak_ptr<DisplayObject> target;  // to() only: the tween dies with it
    bool hasTarget = false;
    std::function<void()> onComplete, onCancel;
    bool cancelled = false;
    bool finished = false;  // finished when started with the time left over; completes next update
    bool valid() const;
    bool held() const;
  };
  TweenId add(std::unique_ptr<Entry> entry);
  void cancelEntry(Entry& entry);
  template <class Fn>
  void forEach(Fn fn);
  std::vector<std::unique_ptr<Entry>> tweens_;
  // Entries made during a pass, with the time already theirs: one started from a completion
  // callback begins with the time the finished one left over.
  std::vector<std::pair<std::unique_ptr<Entry>, double>> added_;
  // Entries finished in this pass whose onComplete is still to run, with the time they left over.
  std::vector<std::pair<std::unique_ptr<Entry>, double>> done_;
  TweenId next_ = 1;
  bool inPass_ = false;
  double carryMs_ = 0;
};

}  // namespace engine
