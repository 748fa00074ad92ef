#pragma once

#include <memory>

namespace engine {

/// Shared flag that says whether its owner still lives. Work registered with an owner (tweens,
/// timers, listeners) keeps a weak reference to it and is dropped once the flag is down.
struct Lifetime {
  bool alive = true;
};

/// Anything that can own work: a display object or a scene.
class Owner {
 public:
  virtual ~Owner() { life_->alive = false; }
  /// The owner's flag; work holds it weakly.
  std::weak_ptr<Lifetime> lifetime() const { return life_; }
  /// False once the owner was removed or destroyed.
  bool alive() const { return life_->alive; }

 protected:
  /// Ends the owner's life: every piece of work registered with it is dropped unrun.
  void endLife() { life_->alive = false; }

 private:
  std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
};

/// True while the owner behind a weak lifetime is alive.
inline bool ownerAlive(const std::weak_ptr<Lifetime>& life) {
  auto l = life.lock();
  return l && l->alive;
}

}  // namespace engine
