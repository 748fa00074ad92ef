#include "engine/anim/motion.h"

#include <algorithm>

namespace engine {

namespace {

// The numbering must match goal() and the order of from_ in Tween. Callers loop from 0 to 5, and 5
// falls to the default case.
double* field(DisplayObject& o, int i) {
  switch (i) {
    case 0: return &o.x;
    case 1: return &o.y;
    case 2: return &o.xScale;
    case 3: return &o.yScale;
    case 4: return &o.alpha;
    default: return &o.rotation;
  }
}

// An empty optional means the tween leaves that property alone.
const std::optional<double>& goal(const TweenParams& p, int i) {
  switch (i) {
    case 0: return p.x;
    case 1: return p.y;
    case 2: return p.xScale;
    case 3: return p.yScale;
    case 4: return p.alpha;
    default: return p.rotation;
  }
}

// Whether moved holds a move of any of properties of target.
bool anyMoves(const std::vector<Moved>& moved, const DisplayObject& target, Properties properties) {
  return std::any_of(moved.begin(), moved.end(),
                     [&](const Moved& m) { return m.object.get() == &target && (m.properties & properties); });
}

// Time of a step with a delay: moves elapsed on by deltaMs within total; returns the time used.
double advance(double& elapsed, double total, double deltaMs) {
  // The clamp makes the used time smaller than the frame at the end: with 90 of 100 ms elapsed and
  // a frame of 16, elapsed becomes 100 and 10 is returned, so the caller can pass on 6.
  const double before = elapsed;
  elapsed = std::min(total, elapsed + deltaMs);
  return elapsed - before;
}

class TweenRun : public MotionRun {
 public:
  explicit TweenRun(const std::shared_ptr<DisplayObject>& target, const TweenParams& params) : tween_(target, params) {}
  bool step(double& deltaMs) override {
    if (!tween_.valid()) return true;  // target gone: the step ends unrun, taking no time
    if (!tween_.step(deltaMs)) return false;
    done_ = true;
    if (tween_.params().onComplete) tween_.params().onComplete();
    return true;
  }
  bool moves(const DisplayObject& target, Properties properties) const override {
    return tween_.target().lock().get() == &target && (propertiesOf(tween_.params()) & properties);
  }
  bool held() const override {
    auto t = tween_.target().lock();
    return t && t->workPaused();
  }
  void cancelled() override {
    if (!done_ && tween_.valid() && tween_.params().onCancel) tween_.params().onCancel();
  }

 private:
  Tween tween_;
  bool done_ = false;
};

class TweenPlan : public MotionPlan {
 public:
  TweenPlan(const std::shared_ptr<DisplayObject>& target, TweenParams params)
      : target_(target), params_(std::move(params)) {}
  std::unique_ptr<MotionRun> start() const override {
    return std::make_unique<TweenRun>(target_.lock(), params_);
  }
  void targets(std::vector<Moved>& out) const override {
    if (auto t = target_.lock()) out.push_back({t, propertiesOf(params_)});
  }

 private:
  // Weak, so a stored Motion does not keep its target alive.
  std::weak_ptr<DisplayObject> target_;
  TweenParams params_;
};

class ValueRun : public MotionRun {
 public:
  explicit ValueRun(const ValueParams& params) : p_(params) {
    if (!p_.easing) p_.easing = easing::linear;
  }
  bool step(double& deltaMs) override {
    const double total = p_.delay + std::max(p_.time, 0.0);
    const double used = advance(elapsed_, total, deltaMs);
    if (elapsed_ < p_.delay) {
      deltaMs = 0;
      return false;
    }
    const double u = p_.time > 0 ? (elapsed_ - p_.delay) / p_.time : 1;
    const double e = u >= 1 ? 1 : p_.easing(u);
    if (p_.onUpdate) p_.onUpdate(u >= 1 ? p_.to : p_.from + (p_.to - p_.from) * e);
    if (elapsed_ < total) {
      deltaMs = 0;
      return false;
    }
    deltaMs -= used;
    done_ = true;
    if (p_.onComplete) p_.onComplete();
    return true;
  }
  bool moves(const DisplayObject&, Properties) const override { return false; }
  bool held() const override { return false; }
  void cancelled() override {
    if (!done_ && p_.onCancel) p_.onCancel();
  }

 private:
  ValueParams p_;
  double elapsed_ = 0;
  bool done_ = false;
};

class ValuePlan : public MotionPlan {
 public:
  explicit ValuePlan(ValueParams params) : params_(std::move(params)) {}
  std::unique_ptr<MotionRun> start() const override { return std::make_unique<ValueRun>(params_); }
  void targets(std::vector<Moved>&) const override {}

 private:
  ValueParams params_;
};

class WaitRun : public MotionRun {
 public:
  explicit WaitRun(double ms) : ms_(std::max(ms, 0.0)) {}
  bool step(double& deltaMs) override {
    const double used = advance(elapsed_, ms_, deltaMs);
    if (elapsed_ < ms_) {
      deltaMs = 0;
      return false;
    }
    deltaMs -= used;
    return true;
  }
  bool moves(const DisplayObject&, Properties) const override { return false; }
  bool held() const override { return false; }
  void cancelled() override {}

 private:
  double ms_;
  double elapsed_ = 0;
};

class WaitPlan : public MotionPlan {
 public:
  explicit WaitPlan(double ms) : ms_(ms) {}
  std::unique_ptr<MotionRun> start() const override { return std::make_unique<WaitRun>(ms_); }
  void targets(std::vector<Moved>&) const override {}

 private:
  double ms_;
};

class CallRun : public MotionRun {
 public:
  explicit CallRun(std::function<void()> fn) : fn_(std::move(fn)) {}
  bool step(double&) override {
    if (fn_) fn_();
    return true;
  }
  bool moves(const DisplayObject&, Properties) const override { return false; }
  bool held() const override { return false; }
  void cancelled() override {}

 private:
  std::function<void()> fn_;
};

class CallPlan : public MotionPlan {
 public:
  explicit CallPlan(std::function<void()> fn) : fn_(std::move(fn)) {}
  std::unique_ptr<MotionRun> start() const override { return std::make_unique<CallRun>(fn_); }
  void targets(std::vector<Moved>&) const override {}

 private:
  std::function<void()> fn_;
};

class SequenceRun : public MotionRun {
 public:
  explicit SequenceRun(const std::vector<Motion>& steps) : steps_(steps) {}
  bool step(double& deltaMs) override {
    while (index_ < steps_.size()) {
      if (!current_) current_ = steps_[index_].plan().start();
      if (!current_->step(deltaMs)) return false;
      current_.reset();
      ++index_;
    }
    return true;
  }
  bool moves(const DisplayObject& target, Properties properties) const override {
    std::vector<Moved> moved;
    for (const auto& s : steps_) s.plan().targets(moved);
    return anyMoves(moved, target, properties);
  }
  bool held() const override { return current_ && current_->held(); }
  void cancelled() override {
    if (current_) current_->cancelled();
  }

 private:
  std::vector<Motion> steps_;
  std::size_t index_ = 0;
  std::unique_ptr<MotionRun> current_;
};

class SequencePlan : public MotionPlan {
 public:
  explicit SequencePlan(std::vector<Motion> steps) : steps_(std::move(steps)) {}
  std::unique_ptr<MotionRun> start() const override { return std::make_unique<SequenceRun>(steps_); }
  void targets(std::vector<Moved>& out) const override {
    for (const auto& s : steps_) s.plan().targets(out);
  }

 private:
  std::vector<Motion> steps_;
};

class ParallelRun : public MotionRun {
 public:
  explicit ParallelRun(const std::vector<Motion>& steps) {
    for (const auto& s : steps) runs_.push_back(s.plan().start());
  }
  bool step(double& deltaMs) override {
    bool allDone = true;
    // The group ends with the time its longest step left over.
    double left = deltaMs;
    for (auto& r : runs_) {
      if (!r) continue;
      double d = deltaMs;
      if (r->step(d)) {
        left = std::min(left, d);
        r.reset();
      } else {
        allDone = false;
      }
    }
    if (!allDone) {
      deltaMs = 0;
      return false;
    }
    deltaMs = left;
    return true;
  }
  bool moves(const DisplayObject& target, Properties properties) const override {
    return std::any_of(runs_.begin(), runs_.end(), [&](const auto& r) { return r && r->moves(target, properties); });
  }
  bool held() const override {
    return std::any_of(runs_.begin(), runs_.end(), [](const auto& r) { return r && r->held(); });
  }
  void cancelled() override {
    for (auto& r : runs_)
      if (r) r->cancelled();
  }

 private:
  std::vector<std::unique_ptr<MotionRun>> runs_;
};

class ParallelPlan : public MotionPlan {
 public:
  explicit ParallelPlan(std::vector<Motion> steps) : steps_(std::move(steps)) {}
  std::unique_ptr<MotionRun> start() const override { return std::make_unique<ParallelRun>(steps_); }
  void targets(std::vector<Moved>& out) const override {
    for (const auto& s : steps_) s.plan().targets(out);
  }

 private:
  std::vector<Motion> steps_;
};

class RepeatRun : public MotionRun {
 public:
  RepeatRun(Motion motion, int times) : motion_(std::move(motion)), times_(times) {}
  bool step(double& deltaMs) override {
    while (times_ <= 0 || done_ < times_) {
      if (!current_) current_ = motion_.plan().start();
      const double before = deltaMs;
      if (!current_->step(deltaMs)) return false;
      current_.reset();
      ++done_;
      // A round that takes no time would loop for ever within one frame: the next one waits.
      if (deltaMs >= before && (times_ <= 0 || done_ < times_)) {
        deltaMs = 0;
        return false;
      }
    }
    return true;
  }
  bool moves(const DisplayObject& target, Properties properties) const override {
    std::vector<Moved> moved;
    motion_.plan().targets(moved);
    return anyMoves(moved, target, properties);
  }
  bool held() const override { return current_ && current_->held(); }
  void cancelled() override {
    if (current_) current_->cancelled();
  }

 private:
  Motion motion_;
  int times_;
  int done_ = 0;
  std::unique_ptr<MotionRun> current_;
};

class RepeatPlan : public MotionPlan {
 public:
  RepeatPlan(Motion motion, int times) : motion_(std::move(motion)), times_(times) {}
  std::unique_ptr<MotionRun> start() const override { return std::make_unique<RepeatRun>(motion_, times_); }
  void targets(std::vector<Moved>& out) const override { motion_.plan().targets(out); }

 private:
  Motion motion_;
  int times_;
};

}  // namespace

Properties propertiesOf(const TweenParams& params) {
  Properties properties = 0;
  for (int i = 0; i < 6; ++i)
    if (goal(params, i)) properties |= 1u << i;
  return properties;
}

Motion tween(const std::shared_ptr<DisplayObject>& target, TweenParams params) {
  return Motion(std::make_shared<TweenPlan>(target, std::move(params)));
}
Motion value(ValueParams params) { return Motion(std::make_shared<ValuePlan>(std::move(params))); }
Motion wait(double ms) { return Motion(std::make_shared<WaitPlan>(ms)); }
Motion call(std::function<void()> fn) { return Motion(std::make_shared<CallPlan>(std::move(fn))); }
Motion sequence(std::vector<Motion> steps) { return Motion(std::make_shared<SequencePlan>(std::move(steps))); }
Motion parallel(std::vector<Motion> steps) { return Motion(std::make_shared<ParallelPlan>(std::move(steps))); }
Motion repeat(Motion motion, int times) { return Motion(std::make_shared<RepeatPlan>(std::move(motion), times)); }

Tween::Tween(std::weak_ptr<DisplayObject> tgt, TweenParams params)
    : target_(std::move(tgt)), hasOwner_(params.owner != nullptr), params_(std::move(params)) {
  // The tween keeps the owner's lifetime to check against later. hasOwner_ tells a tween that
  // never had an owner from one whose owner has since died.
  if (params_.owner) owner_ = params_.owner->lifetime();
  if (!params_.easing) params_.easing = easing::linear;
}

// False once the target is destroyed or removed, or once a given owner is gone. TweenRun checks
// this before each step.
bool Tween::valid() const {
  auto t = target_.lock();
  if (!t || t->isRemoved()) return false;
  return !hasOwner_ || ownerAlive(owner_);
}

bool Tween::step(double& deltaMs) {
  auto t = target_.lock();
  // Returns without touching deltaMs, so callers should check valid() first, as TweenRun does.
  if (!t) return false;
  const double total = params_.delay + std::max(params_.time, 0.0);
  const double used = advance(elapsed_, total, deltaMs);
  if (elapsed_ < params_.delay) {
    deltaMs = 0;
    return false;
  }
  // Start values are read when the tween starts moving, so a tween queued behind another picks up
  // where that one left the object.
  if (!started_) {
    started_ = true;
    // Reads all six properties, with or without a goal, so that from_ shares its index with
    // field() and goal().
    for (int i = 0; i < 6; ++i) from_[i] = *field(*t, i);
  }
  const double run = elapsed_ - params_.delay;
  // With a delay of 100, a time of 400 and 200 ms elapsed, u is 0.25, so a linear fade from 1 to 0
  // sets alpha to 0.75. A time of zero goes straight to the goal.
  const double u = params_.time > 0 ? run / params_.time : 1;
  // The end uses exactly 1 without asking the easing, so a curve that does not quite return 1
  // still finishes at full progress.
  const double e = u >= 1 ? 1 : params_.easing(u);
  for (int i = 0; i < 6; ++i)
    if (const auto& to = goal(params_, i)) *field(*t, i) = from_[i] + (*to - from_[i]) * e;
  if (elapsed_ >= total) {
    // Leaves what lies beyond the end of the tween for the next motion.
    deltaMs -= used;
    return true;
  }
  deltaMs = 0;
  return false;
}

}  // namespace engine
