#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/lifetime.h"

namespace engine {

/// Identifies one listener; 0 is never used.
using ListenerId = std::uint64_t;

/// Listeners called with Args on each pass. A listener dies with its owner and is skipped while its
/// owner's work is held (a left scene); adding or removing during a pass takes effect from the next.
template <class... Args>
class OwnedListeners {
 public:
  /// Adds fn for owner; returns its id.
  ListenerId add(const Owner& owner, std::function<void(Args...)> fn) {
    const ListenerId id = next_++;
    // A list may go unrun for good (no window change, no accelerometer event) while scenes come
    // and go: without this it would keep every ended owner's listener, and what it captured.
    if (!inPass_) std::erase_if(entries_, [](const Entry& e) { return e.dead || !ownerAlive(e.owner); });
    (inPass_ ? added_ : entries_).push_back({id, owner.lifetime(), std::move(fn)});
    return id;
  }

  /// Removes a listener (it is not called again, even later in this pass). Unknown ids are ignored.
  void remove(ListenerId id) {
    for (auto* list : {&entries_, &added_})
      for (auto& e : *list)
        if (e.id == id) e.dead = true;
  }

  /// Calls every live listener whose owner's work is not held.
  void run(Args... args) {
    inPass_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].dead || !ownerAlive(entries_[i].owner)) {
        entries_[i].dead = true;
        continue;
      }
      // A left scene's listeners wait for it to be entered again.
      if (ownerPaused(entries_[i].owner)) continue;
      // A copy: the listener may add others, which would move the vector's entries.
      auto fn = entries_[i].fn;
      fn(args...);
    }
    inPass_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    for (auto& e : added_)
      if (!e.dead) entries_.push_back(std::move(e));
    added_.clear();
  }

  /// Number of live listeners (held ones included).
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto* list : {&entries_, &added_})
      for (const auto& e : *list)
        if (!e.dead && ownerAlive(e.owner)) ++n;
    return n;
  }

  /// True while some live listener's owner is not held, so that the next pass calls it.
  bool anyActive() const {
    for (const auto* list : {&entries_, &added_})
      for (const auto& e : *list)
        if (!e.dead && ownerAlive(e.owner) && !ownerPaused(e.owner)) return true;
    return false;
  }

 private:
  struct Entry {
    ListenerId id;
    std::weak_ptr<Lifetime> owner;
    std::function<void(Args...)> fn;
    bool dead = false;
  };
  std::vector<Entry> entries_, added_;
  ListenerId next_ = 1;
  bool inPass_ = false;
};

}  // namespace engine
