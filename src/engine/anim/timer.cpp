#include "engine/anim/timer.h"

#include <algorithm>
#include <limits>

namespace engine {

TimerId TimerManager::performWithDelay(const Owner& owner, double delayMs, std::function<void(const TimerEvent&)> fn,
                                       int iterations) {
  Entry e;
  e.id = next_++;
  e.owner = owner.lifetime();
  e.period = std::max(delayMs, 0.0);
  e.due = now_ + e.period;
  e.remaining = e.period;
  e.iterations = iterations;
  e.fn = std::move(fn);
  const TimerId id = e.id;
  (inPass_ ? added_ : timers_).push_back(std::move(e));
  return id;
}

TimerManager::Entry* TimerManager::find(TimerId id) {
  for (auto* list : {&timers_, &added_})
    for (auto& e : *list)
      if (e.id == id && !e.dead) return &e;
  return nullptr;
}

const TimerManager::Entry* TimerManager::find(TimerId id) const {
  return const_cast<TimerManager*>(this)->find(id);
}

bool TimerManager::pause(TimerId id) {
  Entry* e = find(id);
  if (!e || e->paused) return false;
  e->paused = true;
  if (!e->held) e->remaining = std::max(0.0, e->due - now_);
  return true;
}

bool TimerManager::resume(TimerId id) {
  Entry* e = find(id);
  if (!e || !e->paused) return false;
  e->paused = false;
  if (!e->held) e->due = now_ + e->remaining;
  return true;
}

void TimerManager::cancel(TimerId id) {
  if (Entry* e = find(id)) e->dead = true;
}

void TimerManager::cancelAll(const Owner& owner) {
  const auto life = owner.lifetime().lock();
  for (auto* list : {&timers_, &added_})
    for (auto& e : *list)
      if (e.owner.lock() == life) e.dead = true;
}

bool TimerManager::exists(TimerId id) const {
  const Entry* e = find(id);
  return e && ownerAlive(e->owner);
}

void TimerManager::followHold(Entry& e, double lastNow) {
  const bool held = ownerPaused(e.owner);
  if (held == e.held) return;
  e.held = held;
  if (e.paused) return;  // pause() already keeps the rest of the period
  if (held) e.remaining = std::max(0.0, e.due - lastNow);
  else e.due = lastNow + e.remaining;
}

double TimerManager::nextDueMs() const {
  if (!added_.empty()) return now_;
  double next = std::numeric_limits<double>::infinity();
  for (const Entry& e : timers_) {
    if (e.dead || !ownerAlive(e.owner)) continue;
    if (ownerPaused(e.owner) != e.held) return now_;
    if (!e.paused && !e.held) next = std::min(next, e.due);
  }
  return next;
}

void TimerManager::update(double nowMs) {
  const double lastNow = now_;
  now_ = nowMs;
  inPass_ = true;
  // Index loop: callbacks may add timers (queued in added_), never reallocating timers_ mid-pass.
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    Entry& e = timers_[i];
    if (e.dead) continue;
    if (!ownerAlive(e.owner)) {
      e.dead = true;
      continue;
    }
    followHold(e, lastNow);
    if (e.paused || e.held || e.due > now_ + 1e-9) continue;
    ++e.count;
    const bool last = e.iterations > 0 && e.count >= e.iterations;
    if (last) e.dead = true;
    else {
      // Next call one period after this one was due, keeping the rhythm; a period shorter than a
      // frame fires once per frame.
      e.due += e.period;
      if (e.due <= now_) e.due = now_ + 1e-6;
    }
    const TimerEvent event{e.id, e.count};
    auto fn = e.fn;  // the callback may cancel this timer; keep it alive while it runs
    fn(event);
  }
  inPass_ = false;
  std::erase_if(timers_, [](const Entry& e) { return e.dead; });
  for (auto& e : added_)
    if (!e.dead) timers_.push_back(std::move(e));
  added_.clear();
}

}  // namespace engine
