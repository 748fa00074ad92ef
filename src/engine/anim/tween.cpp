#include "engine/anim/tween.h"

#include <algorithm>

namespace engine {

namespace {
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
}  // namespace

Tween::Tween(TweenId id, std::weak_ptr<DisplayObject> tgt, TweenParams params)
    : id_(id), target_(std::move(tgt)), hasOwner_(params.owner != nullptr), params_(std::move(params)) {
  if (params_.owner) owner_ = params_.owner->lifetime();
  if (!params_.easing) params_.easing = easing::linear;
}

bool Tween::valid() const {
  auto t = target_.lock();
  if (!t || t->isRemoved()) return false;
  return !hasOwner_ || ownerAlive(owner_);
}

bool Tween::step(double& deltaMs) {
  auto t = target_.lock();
  if (!t) return false;
  const double total = params_.delay + std::max(params_.time, 0.0);
  const double before = elapsed_;
  elapsed_ = std::min(total, elapsed_ + deltaMs);
  const double used = elapsed_ - before;
  if (elapsed_ < params_.delay) {
    deltaMs = 0;
    return false;
  }
  // Start values are read when the tween starts moving, so a tween queued behind another picks up
  // where that one left the object.
  if (!started_) {
    started_ = true;
    for (int i = 0; i < 6; ++i) from_[i] = *field(*t, i);
  }
  const double run = elapsed_ - params_.delay;
  const double u = params_.time > 0 ? run / params_.time : 1;
  const double e = u >= 1 ? 1 : params_.easing(u);
  for (int i = 0; i < 6; ++i)
    if (const auto& to = goal(params_, i)) *field(*t, i) = from_[i] + (*to - from_[i]) * e;
  if (elapsed_ >= total) {
    deltaMs -= used;
    return true;
  }
  deltaMs = 0;
  return false;
}

TweenId TweenManager::to(const std::shared_ptr<DisplayObject>& target, TweenParams params) {
  const TweenId id = next_++;
  auto tween = std::make_unique<Tween>(id, target, std::move(params));
  if (inPass_) added_.emplace_back(std::move(tween), carryMs_);
  else tweens_.push_back(std::move(tween));
  return id;
}

void TweenManager::cancel(TweenId id) { cancelled_.push_back(id); }

void TweenManager::cancelAll(const DisplayObject& target) {
  auto collect = [&](const auto& list) {
    for (const auto& t : list)
      if (auto o = t->target().lock(); o.get() == &target) cancelled_.push_back(t->id());
  };
  collect(tweens_);
  for (const auto& [t, carry] : added_)
    if (auto o = t->target().lock(); o.get() == &target) cancelled_.push_back(t->id());
}

void TweenManager::cancelAll() {
  for (const auto& t : tweens_) cancelled_.push_back(t->id());
  for (const auto& [t, carry] : added_) cancelled_.push_back(t->id());
}

void TweenManager::update(double deltaMs) {
  auto isCancelled = [this](TweenId id) {
    return std::find(cancelled_.begin(), cancelled_.end(), id) != cancelled_.end();
  };
  inPass_ = true;
  std::vector<std::pair<std::unique_ptr<Tween>, double>> done;
  for (auto& t : tweens_) {
    if (!t || isCancelled(t->id()) || !t->valid()) {
      t.reset();
      continue;
    }
    double d = deltaMs;
    if (t->step(d)) {
      if (t->params().onComplete) done.emplace_back(std::move(t), d);
      t.reset();
    }
  }
  // Callbacks run after the pass, in the order the tweens finished; one may start or cancel tweens.
  for (auto& [t, left] : done) {
    // An earlier callback of this pass may have removed this one's target or cancelled it.
    if (!t->valid() || isCancelled(t->id())) continue;
    carryMs_ = left;
    auto fn = t->params().onComplete;
    fn();
  }
  carryMs_ = 0;
  inPass_ = false;
  std::erase_if(tweens_, [&](const auto& t) { return !t || isCancelled(t->id()); });
  for (auto& [t, carry] : added_) {
    if (isCancelled(t->id())) continue;
    // A pre-step that completes it leaves it finished; its callback runs on the next update.
    if (carry > 0 && t->valid()) t->step(carry);
    tweens_.push_back(std::move(t));
  }
  added_.clear();
  cancelled_.clear();
}

std::size_t TweenManager::active() const {
  std::size_t n = 0;
  for (const auto& t : tweens_)
    if (t && t->valid() && std::find(cancelled_.begin(), cancelled_.end(), t->id()) == cancelled_.end()) ++n;
  for (const auto& [t, carry] : added_)
    if (t->valid() && std::find(cancelled_.begin(), cancelled_.end(), t->id()) == cancelled_.end()) ++n;
  return n;
}

}  // namespace engine
