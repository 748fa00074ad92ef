#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/affine.h"
#include "engine/core/lifetime.h"
#include "engine/display/color.h"

namespace engine {

class Group;
class Renderer;
class Stage;
struct KeyEvent;
struct TouchEvent;

/// What `tree` shows of an object beyond its place: its text, its image file and its sheet frame.
struct Description {
  std::optional<std::string> text, image;
  std::optional<int> frame;
};

/// Axis-aligned box in content units; a point on an edge counts as inside.
struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
  bool empty() const { return xMax < xMin || yMax < yMin; }
};

/// Axis-aligned box around a w x h rectangle centred on the origin, after m.
Bounds boxOf(const Affine& m, double w, double h);

/// Overlap of two boxes; empty() when they do not meet.
inline Bounds intersect(const Bounds& a, const Bounds& b) {
  return {a.xMin > b.xMin ? a.xMin : b.xMin, a.yMin > b.yMin ? a.yMin : b.yMin,
          a.xMax < b.xMax ? a.xMax : b.xMax, a.yMax < b.yMax ? a.yMax : b.yMax};
}

/// Touch handler: returns true when it consumed the event (nothing beneath sees it).
using TouchListener = std::function<bool(const TouchEvent&)>;

/// Base of every node of the display tree. The parent group owns its children (shared_ptr); everyone
/// else keeps a std::weak_ptr handle. Position is the centre (anchor 0.5, 0.5) in the parent's
/// coordinates. Removal ends the object's life: its tweens, timers and listeners never run again.
class DisplayObject : public Owner, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  ~DisplayObject() override;

  double x = 0;         ///< centre x in the parent's units
  double y = 0;         ///< centre y in the parent's units
  double xScale = 1;    ///< horizontal scale about the centre
  double yScale = 1;    ///< vertical scale about the centre
  double rotation = 0;  ///< degrees, clockwise on screen
  double alpha = 1;     ///< own opacity 0..1; drawn with the product of the parents' alphas
  bool isVisible = true;
  std::string id;       ///< accessibility id (`id` in `tree`); empty means none
  /// True for a control the keyboard's focus ring may land on (set by the press button helper).
  bool focusable = false;
  /// Keys this object takes while the ring is on it or on a control inside it (a strip turned by
  /// the arrows), offered before the ring moves; true when used.
  std::function<bool(const KeyEvent&)> focusKeys;
  /// The box, in the object's own units, that the ring goes around instead of its bounds (a
  /// control whose picture reaches into its neighbour's).
  std::optional<Bounds> focusFrame;

  /// Name of its kind in `tree` ("group", "image", "sprite", "text", "rect", "roundedRect",
  /// "circle", "line", "textField", or a new kind's own).
  virtual const char* kindName() const = 0;
  /// Draws the object with renderer, m mapping its local units to pixels, at opacity alpha (a group
  /// draws its children). Called only for a visible object with alpha above 0.
  virtual void draw(Renderer& renderer, const Affine& m, double alpha) const = 0;
  /// True for the engine's own kinds, whose drawing notes how they look while the renderer records
  /// a frame; a new kind is seen by its place, size, colours and description instead (the default).
  virtual bool notesOwnLook() const { return false; }
  /// Fills in what `tree` shows of this kind; nothing by default.
  virtual void describe(Description&) const {}
  /// Children, back to front; none but a group's.
  virtual const std::vector<std::shared_ptr<DisplayObject>>& children() const;
  /// True when touches are offered to it: by default when it has a touch handler.
  virtual bool takesTouches() const { return hasTouchListener(); }
  /// True when the content point (x, y) hits it: by default inside its bounds.
  virtual bool hits(double x, double y) const { return contentBounds().contains(x, y); }
  /// True when a touch at the content point (x, y) is offered to the children at all.
  virtual bool childrenHit(double, double) const { return true; }
  /// Game time at which this object starts to look different by itself (a playing sprite's next
  /// frame); infinity when only a change made to it would (the default).
  virtual double nextChangeMs() const { return std::numeric_limits<double>::infinity(); }
  /// Unscaled local width and height in content units (a group: its children's extent).
  virtual double width() const = 0;
  virtual double height() const = 0;

  /// Fill colour of a shape, colour of a text, tint of an image or sprite.
  void setFillColor(Color color) { fill_ = color; }
  void setFillColor(float r, float g, float b, float a = 1) { fill_ = {r, g, b, a}; }
  Color fillColor() const { return fill_; }
  /// Stroke (outline) colour and width of a shape or line; width 0 draws no stroke.
  void setStrokeColor(Color color) { stroke_ = color; }
  Color strokeColor() const { return stroke_; }
  void setStrokeWidth(double w) { strokeWidth_ = w; }
  double strokeWidth() const { return strokeWidth_; }

  /// The parent group, null for the stage or after removal.
  Group* parent() const { return parent_; }
  /// The stage this object is shown on, null when detached.
  Stage* stage() const { return stage_; }
  /// Detaches from the parent and ends this object's life and its descendants'. Safe during a pass.
  void removeSelf();
  /// True once removeSelf() ran on this object or an ancestor.
  bool isRemoved() const { return !alive(); }
  /// Moves to the front (drawn last) / back (drawn first) of its parent.
  void toFront();
  void toBack();

  /// Opacity as drawn: own alpha times every parent's.
  double effectiveAlpha() const;
  /// Visible as drawn: this and every parent visible.
  bool effectivelyVisible() const;
  /// Transform from local units to content units.
  Affine contentTransform() const;
  /// Box on screen in content units (for hit tests and `tree`).
  virtual Bounds contentBounds() const;
  /// Content coordinates of the centre.
  double contentX() const;
  double contentY() const;

  /// Installs (or clears with {}) the touch handler; objects without one are not hit-tested.
  void setTouchListener(TouchListener listener) { touch_ = std::move(listener); }
  bool hasTouchListener() const { return static_cast<bool>(touch_); }
  /// Runs the touch handler; false when there is none.
  bool dispatchTouch(const TouchEvent& event) { return touch_ && touch_(event); }

  /// Holds (true) or releases the work owned by this object and everything under it: their tweens,
  /// timers and listeners wait, keeping what is left of their time, until released.
  void holdWork(bool held) { workHeld_ = held; }
  /// True while this object or an ancestor holds its work.
  bool workPaused() const override;

  /// Handle for holders other than the parent.
  std::weak_ptr<DisplayObject> handle() { return weak_from_this(); }

 protected:
  DisplayObject() = default;
  Color fill_{1, 1, 1, 1};
  Color stroke_{0, 0, 0, 1};
  double strokeWidth_ = 0;

 protected:
  /// Called when the object joins (or leaves, with null) a stage.
  virtual void setStage(Stage* stage);

 private:
  friend class Group;
  void endSubtree();
  Group* parent_ = nullptr;
  Stage* stage_ = nullptr;
  TouchListener touch_;
  bool workHeld_ = false;
};

}  // namespace engine
