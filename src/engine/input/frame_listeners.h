#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/lifetime.h"

namespace engine {

/// Identifies one per-frame listener; 0 is never used.
using ListenerId = std::uint64_t;

/// Per-frame (enterFrame) listeners, run once per logical frame with the game time. Adding or
/// removing during a pass takes effect from the next pass; a listener dies with its owner and is
/// skipped while its owner's work is held (a left scene).
class FrameListeners {
 public:
  /// Adds fn(nowMs) for owner; returns its id.
  ListenerId add(const Owner& owner, std::function<void(double nowMs)> fn);
  /// Removes a listener (it is not called again, even later in this pass). Unknown ids are ignored.
  void remove(ListenerId id);
  /// Runs every live listener.
  void run(double nowMs);
  /// Number of live listeners (held ones included).
  std::size_t size() const;

 private:
  struct Entry {
    ListenerId id;
    std::weak_ptr<Lifetime> owner;
    std::function<void(double)> fn;
    bool dead = false;
  };
  std::vector<Entry> entries_, added_;
  ListenerId next_ = 1;
  bool inPass_ = false;
};

}  // namespace engine
