#pragma once
// The keyboard's way over the controls: Tab / Shift-Tab and the arrow keys move a focus ring over
// the focusable objects in view (every press button, text field and swipe strip), Enter or Space
// presses the focused one with a touch at its centre, so the control's own touch rules decide what
// happens. A control (or a group holding it) may take keys itself while ringed: its focusKeys.

#include <memory>
#include <vector>

#include "engine/input/keys.h"
#include "engine/ui/focus_order.h"

namespace engine {

class Accelerometer;
class Group;
class RoundedRect;
class TouchDispatcher;

/// The focus ring and the keys that move it; one per app.
class FocusNavigator {
 public:
  /// The touch id the keyboard's presses use (the mouse is 0).
  static constexpr int kTouchId = 90;

  /// Looks for controls under root and draws the ring into ringLayer; the arrow keys are left to the
  /// tilt while accelerometer has listeners.
  FocusNavigator(Group& root, Group& ringLayer, TouchDispatcher& touches, const Accelerometer& accelerometer);
  ~FocusNavigator();
  FocusNavigator(const FocusNavigator&) = delete;
  FocusNavigator& operator=(const FocusNavigator&) = delete;

  /// On key down: first the ringed control's focusKeys and its ancestors', then Tab, Shift-Tab,
  /// the arrows, Enter (also the keypad's) and Space; true when used.
  bool onKey(const KeyEvent& event);
  /// Moves the focus; false when there is no control to go to.
  bool move(FocusMove move);
  /// Presses the focused control (touch began then ended at its centre); false when none.
  bool press();
  /// The focused control, null when none (or it is gone or out of view).
  DisplayObject* focused() const;
  /// Puts the ring on control (a screen that turned a page moves it to the new page's control).
  void focusOn(DisplayObject& control);
  /// Takes the focus away (the ring hides).
  void clear();
  /// Keeps the focus within scope's subtree (a modal alert) until it is removed or cleared.
  void setScope(const std::shared_ptr<DisplayObject>& scope);
  /// The controls the focus may land on now, in no particular order.
  std::vector<DisplayObject*> candidates() const;
  /// Puts the ring on the focused control, or hides it; the app calls it every frame.
  void update();

 private:
  Group& root_;
  TouchDispatcher& touches_;
  const Accelerometer& accelerometer_;
  std::shared_ptr<RoundedRect> ring_;
  std::weak_ptr<DisplayObject> focused_;
  std::weak_ptr<DisplayObject> scope_;
  bool scoped_ = false;
};

}  // namespace engine
