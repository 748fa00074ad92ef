#pragma once

#include <memory>
#include <string>

#include "engine/core/lifetime.h"
#include "engine/display/group.h"

namespace engine {

class SceneManager;

/// A screen: a display group (`view`) and its handlers, called by the SceneManager in the order
/// load (its own state, first visit only), create (build the display, first visit only), enter
/// (every visit), exit (when left), destroy (when removed). Tweens, timers and listeners owned by the
/// scene or by anything in its view wait from exit until it is entered again, and die when it is
/// destroyed, so exit needs no list of what to cancel.
class Scene : public Owner {
 public:
  virtual ~Scene();

  /// Set up the scene's own state; runs before create.
  virtual void load() {}
  /// Build everything the scene shows into view().
  virtual void create() {}
  /// Start animations, timers and listeners.
  virtual void enter() {}
  /// Stop what enter started and should not simply wait for the next visit.
  virtual void exit() {}
  /// Release what create made (the view itself is removed afterwards).
  virtual void destroy() {}

  /// The scene's display group.
  Group& view() const { return *view_; }
  const std::shared_ptr<Group>& viewPtr() const { return view_; }
  /// True while the scene is left: its view holds its work.
  bool workPaused() const override { return view_ && view_->workPaused(); }
  /// The name it was registered under.
  const std::string& name() const { return name_; }

 private:
  friend class SceneManager;
  std::shared_ptr<Group> view_;
  std::string name_;
};

}  // namespace engine
