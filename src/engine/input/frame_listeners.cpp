/*
 * Runs callbacks once per pass in the order they were added, while letting them add and remove
 * listeners freely. During a pass, additions wait in a second list and removals only set a flag;
 * both are settled when the loop ends, so the indexes stay valid.
 */
#include "engine/input/frame_listeners.h"

#include <algorithm>

namespace engine {

ListenerId FrameListeners::add(const Owner& owner, std::function<void(double)> fn) {
  const ListenerId id = next_++;
  (inPass_ ? added_ : entries_).push_back({id, owner.lifetime(), std::move(fn)});
  return id;
}

void FrameListeners::remove(ListenerId id) {
  for (auto* list : {&entries_, &added_})
    for (auto& e : *list)
      if (e.id == id) e.dead = true;
}

void FrameListeners::run(double nowMs) {
  inPass_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].dead || !ownerAlive(entries_[i].owner)) {
      entries_[i].dead = true;
      continue;
    }
    // A left scene's listeners wait for it to be entered again.
    if (ownerPaused(entries_[i].owner)) continue;
    // The copy keeps the callable intact whatever the call does to the lists.
    auto fn = entries_[i].fn;
    fn(nowMs);
  }
  inPass_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : added_)
    if (!e.dead) entries_.push_back(std::move(e));
  added_.clear();
}

// Counts listeners still waiting in added_ and those whose owner is paused.
std::size_t FrameListeners::size() const {
  std::size_t n = 0;
  for (const auto* list : {&entries_, &added_})
    for (const auto& e : *list)
      if (!e.dead && ownerAlive(e.owner)) ++n;
  return n;
}

}  // namespace engine
