#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/scene.h"

namespace engine {

class TouchDispatcher;

/// Transition of a scene change.
enum class SceneEffect { None, SlideRight };

/// Scene change effect by name: "slideRight" or "" (none); nullopt for an unknown name.
std::optional<SceneEffect> sceneEffectNamed(const std::string& name);

/// Makes a new scene of one kind.
using SceneFactory = std::function<std::unique_ptr<Scene>()>;

/// Scenes by name. gotoScene() only records the request; apply() (between update and draw) switches:
/// the old scene's exit runs before the new one loads, creates or enters, and the old scene's work
/// (and its view's) is held until it is entered again. A transition effect is run by update() and
/// ends by time, whatever its scenes do meanwhile; a change asked for during one ends it first.
class SceneManager {
 public:
  /// Scenes shown inside parent; touches (may be null) are blocked during a transition.
  SceneManager(Group& parent, TouchDispatcher* touches, double contentWidth);
  ~SceneManager();

  /// Registers factory under name (replacing an earlier one).
  void registerScene(const std::string& name, SceneFactory factory);
  /// Asks for a change to name; a name with no scene logs "no scene named NAME" and nothing changes.
  /// Going to the current scene does nothing.
  void gotoScene(const std::string& name, SceneEffect effect = SceneEffect::None);
  /// Runs the pending change, and any change asked for while it ran.
  void apply();
  /// Advances a running transition by deltaMs of game time; at its end the new scene is entered.
  void update(double deltaMs);
  /// Destroys every scene but the current one; each is built afresh on its next visit. Safe from a
  /// scene's handlers (the scene being entered is kept).
  void removeAll();
  /// Destroys one scene (not the current one).
  void removeScene(const std::string& name);

  /// Name of the scene shown ("" before the first).
  const std::string& currentName() const { return current_; }
  /// Name of the scene shown before the current one, nullopt when none.
  const std::optional<std::string>& previousName() const { return previous_; }
  /// True when a scene is registered under name.
  bool has(const std::string& name) const { return factories_.count(name) > 0; }
  /// The live scene called name, null when it does not exist now.
  Scene* find(const std::string& name) const;
  /// True while a transition effect runs.
  bool transitioning() const { return slide_.has_value(); }
  /// True when a change is waiting for apply().
  bool pending() const { return pending_.has_value(); }

 private:
  // Both views move right together: the new one in from the left, the old one out.
  struct Slide {
    std::weak_ptr<Group> leaving, entering;
    std::string enteringName;
    double elapsedMs = 0;
  };
  void switchTo(const std::string& name, SceneEffect effect);
  void finishSlide();
  void destroyScene(const std::string& name);
  Group& parent_;
  TouchDispatcher* touches_;
  double width_;
  std::map<std::string, SceneFactory> factories_;
  std::map<std::string, std::unique_ptr<Scene>> live_;
  std::string current_;
  std::optional<std::string> previous_;
  std::optional<std::pair<std::string, SceneEffect>> pending_;
  std::optional<Slide> slide_;
};

}  // namespace engine
