#pragma once
// The pause menu (restart, main menu) and the resume button of the game screen.

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/motion.h"
#include "engine/display/group.h"

namespace engine {
class App;
}

namespace quobs {

/// The pause menu, out of view to the right, and the resume button, out of view to the left.
/// They live in two layers of the screen, so each gets its own parent. Their slides are motions
/// for the screen to run.
class GamePause {
 public:
  /// What the three controls do, and when they take touches.
  struct Actions {
    std::function<void()> restart;
    std::function<void()> mainmenu;
    std::function<void()> resume;
    /// The button sound of all three.
    std::function<void()> sound;
    /// Whether restart and main menu take touches now.
    std::function<bool()> entriesInReach;
    /// Whether the resume button takes touches now.
    std::function<bool()> resumeInReach;
  };

  /// Builds the menu in menuLayer (texts `restart` and `mainmenu` of section `game`, given) and
  /// the resume button in resumeLayer; exitIcon is the icon's path at iconW by iconH.
  GamePause(engine::App& app, engine::Group& menuLayer, engine::Group& resumeLayer, const std::string& font,
            const std::string& restartText, const std::string& mainmenuText, const std::string& exitIcon,
            double iconW, double iconH, Actions actions);

  /// The menu slides in from the right (800 ms, bounce).
  engine::Motion menuIn() const;
  /// The menu slides out to the right (200 ms).
  engine::Motion menuOut() const;
  /// The resume button slides in to the screen's left edge (300 ms, bounce) / out to the left
  /// (500 ms, bounce).
  engine::Motion resumeIn() const;
  engine::Motion resumeOut() const;
  /// The resume button itself (the P key presses it).
  engine::DisplayObject& resumeObject() { return *resumeGroup_; }

 private:
  engine::App& app_;
  std::shared_ptr<engine::Group> menu_;
  std::shared_ptr<engine::Group> resumeGroup_;
};

}  // namespace quobs
