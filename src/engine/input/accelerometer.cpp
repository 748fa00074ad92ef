#include "engine/input/accelerometer.h"

#include <algorithm>
#include <cmath>

namespace engine {

ListenerId Accelerometer::add(const Owner& owner, std::function<void(const AccelerometerEvent&)> fn) {
  const ListenerId id = next_++;
  (inPass_ ? added_ : entries_).push_back({id, owner.lifetime(), std::move(fn)});
  return id;
}

void Accelerometer::remove(ListenerId id) {
  for (auto* list : {&entries_, &added_})
    for (auto& e : *list)
      if (e.id == id) e.dead = true;
}

bool Accelerometer::setTilt(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const double pull = std::hypot(x, y);
  if (pull > 1) {
    x /= pull;
    y /= pull;
  }
  reading_.xGravity = x;
  reading_.yGravity = y;
  reading_.zGravity = -std::sqrt(std::max(0.0, 1 - x * x - y * y));
  return true;
}

void Accelerometer::update(double nowMs) {
  reading_.timeMs = nowMs;
  inPass_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].dead || !ownerAlive(entries_[i].owner)) {
      entries_[i].dead = true;
      continue;
    }
    if (ownerPaused(entries_[i].owner)) continue;
    // A copy: the listener may add others, which would move the vector's entries.
    auto fn = entries_[i].fn;
    fn(reading_);
  }
  inPass_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : added_)
    if (!e.dead) entries_.push_back(std::move(e));
  added_.clear();
}

bool Accelerometer::listening() const {
  for (const auto* list : {&entries_, &added_})
    for (const auto& e : *list)
      if (!e.dead && ownerAlive(e.owner) && !ownerPaused(e.owner)) return true;
  return false;
}

}  // namespace engine
