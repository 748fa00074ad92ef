#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/core/lifetime.h"
#include "engine/display/display_object.h"

namespace engine {

/// What a property tween does: the end values of the properties it moves (unset ones stay), its time
/// after a delay, the easing and its callbacks. onComplete runs once when it completes; onCancel runs
/// once when it is cancelled (cancel, cancelAll or a replacing tween) while its target and owner
/// live; neither runs once the target or owner is gone.
struct TweenParams {
  double time = 500;
  double delay = 0;
  Easing easing = easing::linear;
  std::optional<double> x = {}, y = {}, xScale = {}, yScale = {}, alpha = {}, rotation = {};
  std::function<void()> onComplete = {};
  std::function<void()> onCancel = {};
  /// Extra owner (e.g. a scene): the tween dies with it as well as with its target.
  const Owner* owner = nullptr;
  /// Cancels what already moves any of the properties this one moves on target (their onCancel
  /// runs) before this one starts; what moves only its other properties goes on.
  bool replace = false;
};

/// A number moved from `from` to `to` (a counting score): onUpdate gets each new value, the last one
/// exactly `to`. Callbacks as for TweenParams.
struct ValueParams {
  double from = 0;
  double to = 1;
  double time = 500;
  double delay = 0;
  Easing easing = easing::linear;
  std::function<void(double value)> onUpdate = {};
  std::function<void()> onComplete = {};
  std::function<void()> onCancel = {};
};

/// The properties a tween moves, one bit each: x, y, xScale, yScale, alpha, rotation in that order.
using Properties = unsigned;
/// Every property a tween can move.
inline constexpr Properties kAllProperties = 0x3f;
/// The properties params gives an end value.
Properties propertiesOf(const TweenParams& params);

/// One object a motion moves, and which of its properties.
struct Moved {
  std::shared_ptr<DisplayObject> object;
  Properties properties = kAllProperties;
};

/// The running state of one motion. step() advances it; when it finishes it hands the unused part
/// of deltaMs back in deltaMs and returns true, so what follows starts without drift.
class MotionRun {
 public:
  virtual ~MotionRun() = default;
  /// Advances by deltaMs; true once finished (deltaMs then holds the time left over).
  virtual bool step(double& deltaMs) = 0;
  /// True when this motion moves any of properties of target (for cancelAll and replacing tweens).
  virtual bool moves(const DisplayObject& target, Properties properties) const = 0;
  /// True while an object it moves holds its work (a left scene): the motion waits.
  virtual bool held() const = 0;
  /// Tells the steps under way that the motion was cancelled (runs their onCancel).
  virtual void cancelled() = 0;
};

/// What a motion is made of, shared by every run of it.
class MotionPlan {
 public:
  virtual ~MotionPlan() = default;
  /// A fresh run from the start.
  virtual std::unique_ptr<MotionRun> start() const = 0;
  /// Adds every object the motion moves, with the properties it moves.
  virtual void targets(std::vector<Moved>& out) const = 0;
};

/// An animation as a value: a tween, a value tween, a wait, a call, or sequences, parallel groups
/// and repeats of them. Copies share the description; each run keeps its own state.
class Motion {
 public:
  explicit Motion(std::shared_ptr<const MotionPlan> plan) : plan_(std::move(plan)) {}
  const MotionPlan& plan() const { return *plan_; }

 private:
  std::shared_ptr<const MotionPlan> plan_;
};

/// target towards params (its onComplete runs when this step ends). Start values are read when the
/// step starts moving. A step whose target (or params.owner) is gone ends at once, unrun.
Motion tween(const std::shared_ptr<DisplayObject>& target, TweenParams params);
/// A number from params.from to params.to.
Motion value(ValueParams params);
/// Nothing for ms.
Motion wait(double ms);
/// fn, at once, taking no time.
Motion call(std::function<void()> fn);
/// steps one after another, each starting with the time the one before left over.
Motion sequence(std::vector<Motion> steps);
/// steps together; it ends when the longest ends.
Motion parallel(std::vector<Motion> steps);
/// motion times times in total (0 or less: without end).
Motion repeat(Motion motion, int times);

/// A property tween of one target, from where the target is when it starts moving.
class Tween {
 public:
  Tween(std::weak_ptr<DisplayObject> target, TweenParams params);
  /// Advances by deltaMs; on completion the unused part of deltaMs is handed back in it (so a tween
  /// chained in the callback can use it). Returns true once complete. Does not run onComplete.
  bool step(double& deltaMs);
  /// True while the target and any owner live.
  bool valid() const;
  const std::weak_ptr<DisplayObject>& target() const { return target_; }
  const TweenParams& params() const { return params_; }

 private:
  std::weak_ptr<DisplayObject> target_;
  std::weak_ptr<Lifetime> owner_;
  bool hasOwner_;
  TweenParams params_;
  double elapsed_ = 0;  // since the tween was made, delay included
  bool started_ = false;
  double from_[6] = {};
};

}  // namespace engine
