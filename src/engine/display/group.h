#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/display/display_object.h"

namespace engine {

/// A display object that holds children, drawn back (index 0) to front. Owns its children.
class Group : public DisplayObject {
 public:
  /// A new empty group inserted at the front of parent (null: detached, e.g. the stage).
  static std::shared_ptr<Group> create(Group* parent);

  const char* kindName() const override { return "group"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  /// False when childrenTouchable is off or (x, y) lies outside the clip box.
  bool childrenHit(double x, double y) const override;
  double width() const override;
  double height() const override;
  Bounds contentBounds() const override;

  /// Inserts child at the front (or moves it here from another group, keeping it alive).
  void insert(std::shared_ptr<DisplayObject> child);
  /// Inserts child at 0-based index (clamped): 0 is the back. Never in front of a pinned child.
  void insert(std::size_t index, std::shared_ptr<DisplayObject> child);
  /// Inserts child at the very front and keeps it there: later inserts go behind it (the app's
  /// overlay layers above every scene). Pinned children keep their order among themselves.
  void insertPinned(std::shared_ptr<DisplayObject> child);
  /// Children, back to front.
  const std::vector<std::shared_ptr<DisplayObject>>& children() const override { return children_; }
  /// Number of children.
  std::size_t numChildren() const { return children_.size(); }
  /// Removes every child (each ends its life).
  void removeAll();

  /// Box in this group's own units that its children are drawn and touched within; nullopt (every
  /// plain group) leaves them unclipped.
  virtual std::optional<Bounds> localClip() const { return std::nullopt; }
  /// The clip box on screen in content units, nullopt when this group does not clip.
  std::optional<Bounds> contentClip() const;

  /// False: touches pass over the children as if they had no handlers (the group's own still runs).
  bool childrenTouchable = true;

 Group() = default;

 protected:
  void setStage(Stage* stage) override;

 private:
  friend class DisplayObject;
  void detach(DisplayObject* child);
  std::vector<std::shared_ptr<DisplayObject>> children_;
  // The last pinned_ children are pinned in front.
  std::size_t pinned_ = 0;
};

/// A group that only orders what it holds (the scenes, the overlays): `tree` lists its children
/// but not the layer itself.
class Layer : public Group {
 public:
  const char* kindName() const override { return "layer"; }
};

/// Creates a T with args and inserts it at the front of parent; the usual way to make objects.
template <class T, class... Args>
std::shared_ptr<T> make(Group& parent, Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  parent.insert(object);
  return object;
}

}  // namespace engine
