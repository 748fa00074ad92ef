#pragma once
// The touch behaviour shared by every button of every screen: the button takes the touch focus,
// dims while the finger is on it, and fires once when the finger is lifted inside its bounds.

#include <functional>
#include <memory>

#include "engine/display/display_object.h"
#include "engine/input/touch.h"

namespace quobs {

/// One press button's state and rules; attach() wires it to a display object.
class PressButton {
 public:
  struct Options {
    /// Opacity while pressed; 1 is restored on release or when the finger leaves.
    double pressedAlpha = 0.7;
    /// Asked at each touch: while it answers false the button is blocked. The button's owner answers
    /// from its own state (a screen's phase, a tab that slides, a panel not yet landed); empty is
    /// always in reach.
    std::function<bool()> inReach = nullptr;
    /// Played once when the button fires (the button sound, unless a screen departs from it).
    std::function<void()> sound;
  };

  /// What one touch event asks of the button.
  struct Step {
    bool consumed = false;      ///< the event stops here
    bool fire = false;          ///< play the sound and perform the action
    bool takeFocus = false;     ///< take this touch's focus
    bool releaseFocus = false;  ///< give the focus back
    double alpha = -1;          ///< new opacity, or -1 to leave it
  };

  PressButton(std::function<void()> action, Options options);

  /// Makes `object` a press button and returns its state; the object's touch
  /// handler keeps the state alive as long as the object lives.
  static std::shared_ptr<PressButton> attach(engine::DisplayObject& object,
                                             std::function<void()> action, Options options);
  /// attach() with the default options and the given button sound.
  static std::shared_ptr<PressButton> attach(engine::DisplayObject& object,
                                             std::function<void()> action,
                                             std::function<void()> sound);

  /// What a touch of phase does, decided alone: `inside` says whether the touch point lies within
  /// the bounds (edges inside).
  Step decide(engine::TouchPhase phase, bool inside);

  /// Runs one event on `target`: focus, opacity, sound and action. Returns whether it was consumed.
  bool handle(const engine::TouchEvent& event);

  bool isFocus() const { return isFocus_; }
  bool isTouch() const { return isTouch_; }
  /// Whether the button is blocked now: its inReach answering false. A blocked button ignores
  /// every touch (nothing consumed, nothing changes), except that a touch it already held is let
  /// go when it ends: focus and opacity back, nothing fired.
  bool blocked() const { return options_.inReach && !options_.inReach(); }

 private:
  std::function<void()> action_;
  Options options_;
  bool isFocus_ = false;
  bool isTouch_ = false;
};

}  // namespace quobs
