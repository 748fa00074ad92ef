#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/core/lifetime.h"
#include "engine/display/display_object.h"

namespace engine {

/// Identifies one tween; 0 is never used.
using TweenId = std::uint64_t;

/// What a tween does: the end values of the properties it moves (unset ones stay), its time after
/// a delay, the easing and an optional callback run once when it completes (not when cancelled).
struct TweenParams {
  double time = 500;
  double delay = 0;
  Easing easing = easing::linear;
  std::optional<double> x = {}, y = {}, xScale = {}, yScale = {}, alpha = {}, rotation = {};
  std::function<void()> onComplete = {};
  /// Extra owner (e.g. a scene): the tween dies with it as well as with its target.
  const Owner* owner = nullptr;
};

/// One running tween over a target held by handle. Start values are taken when the delay has passed.
class Tween {
 public:
  Tween(TweenId id, std::weak_ptr<DisplayObject> target, TweenParams params);
  /// Advances by deltaMs; on completion the unused part of deltaMs is handed back in it (so a tween
  /// chained in the callback can use it). Returns true once complete. Does not run onComplete.
  bool step(double& deltaMs);
  TweenId id() const { return id_; }
  /// True while the target and any owner live.
  bool valid() const;
  const std::weak_ptr<DisplayObject>& target() const { return target_; }
  const TweenParams& params() const { return params_; }

 private:
  TweenId id_;
  std::weak_ptr<DisplayObject> target_;
  std::weak_ptr<Lifetime> owner_;
  bool hasOwner_;
  TweenParams params_;
  double elapsed_ = 0;  // since the tween was made, delay included
  bool started_ = false;
  double from_[6] = {};
};

/// Runs every tween once per frame. Tweens added or cancelled during a pass (from a callback) take
/// effect after the pass; a tween started in a completion callback gets the time the finished tween
/// left over, so chains do not drift. A tween whose target or owner is gone is dropped unrun.
class TweenManager {
 public:
  /// Starts a tween of target towards params; returns its id.
  TweenId to(const std::shared_ptr<DisplayObject>& target, TweenParams params);
  /// Cancels one tween (no callback); unknown ids are ignored.
  void cancel(TweenId id);
  /// Cancels every tween of target.
  void cancelAll(const DisplayObject& target);
  /// Cancels every tween.
  void cancelAll();
  /// Advances all tweens by deltaMs and runs the callbacks of those that completed.
  void update(double deltaMs);
  /// Number of tweens still running (cancelled and dead ones excluded).
  std::size_t active() const;

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
  // Tweens made during a pass, with the time already theirs: a tween started from a completion
  // callback begins with the time the finished one left over.
  std::vector<std::pair<std::unique_ptr<Tween>, double>> added_;
  std::vector<TweenId> cancelled_;
  TweenId next_ = 1;
  bool inPass_ = false;
  double carryMs_ = 0;
};

}  // namespace engine
