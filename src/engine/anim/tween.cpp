#include "engine/anim/tween.h"

#include <algorithm>

namespace engine {

bool TweenManager::Entry::valid() const {
  if (hasTarget) {
    auto t = target.lock();
    if (!t || t->isRemoved()) return false;
  }
  return !hasOwner || ownerAlive(owner);
}

bool TweenManager::Entry::held() const { return (hasOwner && ownerPaused(owner)) || run->held(); }

template <class Fn>
void TweenManager::forEach(Fn fn) {
  for (auto& e : tweens_)
    if (e) fn(*e);
  for (auto& [e, carry] : added_) fn(*e);
  for (auto& [e, left] : done_) fn(*e);
}

TweenId TweenManager::add(std::unique_ptr<Entry> entry) {
  entry->id = next_++;
  const TweenId id = entry->id;
  if (inPass_) added_.emplace_back(std::move(entry), carryMs_);
  else tweens_.push_back(std::move(entry));
  return id;
}

TweenId TweenManager::to(const std::shared_ptr<DisplayObject>& target, TweenParams params) {
  if (params.replace && target) cancelAll(*target, propertiesOf(params));
  auto e = std::make_unique<Entry>();
  e->target = target;
  e->hasTarget = true;
  if (params.owner) {
    e->owner = params.owner->lifetime();
    e->hasOwner = true;
  }
  // The callbacks belong to the entry: onComplete runs after the pass, in finishing order.
  e->onComplete = std::move(params.onComplete);
  e->onCancel = std::move(params.onCancel);
  params.onComplete = {};
  params.onCancel = {};
  e->run = tween(target, std::move(params)).plan().start();
  return add(std::move(e));
}

TweenId TweenManager::run(const Owner& owner, const Motion& motion, RunParams params) {
  if (params.replace) {
    std::vector<Moved> moved;
    motion.plan().targets(moved);
    for (const Moved& m : moved) cancelAll(*m.object, m.properties);
  }
  auto e = std::make_unique<Entry>();
  e->owner = owner.lifetime();
  e->hasOwner = true;
  e->onComplete = std::move(params.onComplete);
  e->onCancel = std::move(params.onCancel);
  e->run = motion.plan().start();
  return add(std::move(e));
}

TweenId TweenManager::value(const Owner& owner, ValueParams params) {
  return run(owner, engine::value(std::move(params)));
}

void TweenManager::cancelEntry(Entry& e) {
  if (e.cancelled) return;
  e.cancelled = true;
  // The owner rule holds for onCancel too: nothing runs for a dead target or owner.
  if (!e.valid()) return;
  e.run->cancelled();
  if (auto fn = std::move(e.onCancel)) fn();
}

void TweenManager::cancel(TweenId id) {
  Entry* found = nullptr;
  forEach([&](Entry& e) {
    if (e.id == id) found = &e;
  });
  if (found) cancelEntry(*found);
}

void TweenManager::cancelAll(const DisplayObject& target, Properties properties) {
  std::vector<Entry*> hit;
  forEach([&](Entry& e) {
    if (!e.cancelled && e.run->moves(target, properties)) hit.push_back(&e);
  });
  // Entries cannot be freed while callbacks run: removal waits for update().
  for (Entry* e : hit) cancelEntry(*e);
}

void TweenManager::cancelAll() {
  std::vector<Entry*> all;
  forEach([&](Entry& e) { all.push_back(&e); });
  for (Entry* e : all) cancelEntry(*e);
}

void TweenManager::update(double deltaMs) {
  inPass_ = true;
  // Index loop: callbacks add to added_, never reallocating tweens_ mid-pass.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    auto& e = tweens_[i];
    if (!e || e->cancelled || !e->valid()) {
      e.reset();
      continue;
    }
    if (e->finished) {
      done_.emplace_back(std::move(e), deltaMs);
      continue;
    }
    if (e->held()) continue;
    double d = deltaMs;
    if (e->run->step(d)) done_.emplace_back(std::move(e), d);
  }
  // Callbacks run after the pass, in the order the tweens finished; one may start or cancel tweens.
  for (std::size_t i = 0; i < done_.size(); ++i) {
    Entry& e = *done_[i].first;
    // An earlier callback of this pass may have removed this one's target or cancelled it.
    if (e.cancelled || !e.valid() || !e.onComplete) continue;
    carryMs_ = done_[i].second;
    auto fn = std::move(e.onComplete);
    fn();
  }
  done_.clear();
  carryMs_ = 0;
  inPass_ = false;
  std::erase_if(tweens_, [](const auto& e) { return !e || e->cancelled; });
  for (auto& [e, carry] : added_) {
    if (e->cancelled) continue;
    // A pre-step that completes it leaves it finished; its callback runs on the next update.
    if (carry > 0 && e->valid() && !e->held() && e->run->step(carry)) e->finished = true;
    tweens_.push_back(std::move(e));
  }
  added_.clear();
}

std::size_t TweenManager::active() const {
  std::size_t n = 0;
  for (const auto& e : tweens_)
    if (e && !e->cancelled && e->valid()) ++n;
  for (const auto& [e, carry] : added_)
    if (!e->cancelled && e->valid()) ++n;
  return n;
}

bool TweenManager::anyRunning() const {
  for (const auto& e : tweens_)
    if (e && !e->cancelled && e->valid() && (e->finished || !e->held())) return true;
  for (const auto& [e, carry] : added_)
    if (!e->cancelled && e->valid()) return true;
  return false;
}

}  // namespace engine
