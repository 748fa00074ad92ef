#pragma once

#include <map>
#include <memory>
#include <set>

#include "engine/display/display_object.h"

namespace engine {

class Group;
class KeyboardFocus;
class TouchDispatcher;

/// Phase of a touch.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// A touch event in content units. target is the object whose handler is running.
struct TouchEvent {
  TouchPhase phase;
  double x, y;            ///< where the touch is now
  double xStart, yStart;  ///< where it began
  int id;                 ///< which touch (the mouse is touch 0)
  DisplayObject* target;
  TouchDispatcher& touches;  ///< for setFocus / releaseFocus from a handler
};

/// Delivers touches: hit-tested front to back on visible objects that have a touch handler, each
/// handler in turn until one consumes the event. A focused touch goes to its focus object alone.
class TouchDispatcher {
 public:
  /// Dispatches into root's tree; keyboard (may be null) gets the focus of a touched text field.
  TouchDispatcher(Group& root, KeyboardFocus* keyboard = nullptr);
  /// Sends one touch event; true when some handler consumed it.
  bool dispatch(TouchPhase phase, double x, double y, int touchId = 0);
  /// From now on touch touchId goes only to object, wherever it moves, until released.
  void setFocus(const std::shared_ptr<DisplayObject>& object, int touchId = 0);
  void setFocus(DisplayObject* object, int touchId = 0);
  /// Releases the focus of touchId (the next events are hit-tested again).
  void releaseFocus(int touchId = 0);
  /// The object holding touchId's focus, null when none (or it was removed).
  DisplayObject* focus(int touchId = 0) const;
  /// The front-most object a touch at (x, y) would be offered to first; null when none.
  DisplayObject* topAt(double x, double y) const;
  /// While blocked (e.g. a scene transition), every touch is dropped.
  void setBlocked(bool blocked) { blocked_ = blocked; }
  /// Ends every touch whose focus lies in root's subtree (root included): its object gets Cancelled
  /// where the touch last was, and the rest of that touch goes nowhere (a screen that is leaving).
  void cancelWithin(const DisplayObject& root);

 private:
  Group& root_;
  KeyboardFocus* keyboard_;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
  std::map<int, std::pair<double, double>> starts_;
  // Where each touch was last, for a Cancelled sent from outside its events.
  std::map<int, std::pair<double, double>> last_;
  // Touches cancelled by cancelWithin whose remaining events are dropped until they end.
  std::set<int> dropped_;
  // The touch whose last event is being delivered, -1 when none.
  int ending_ = -1;
  bool blocked_ = false;
};

}  // namespace engine
