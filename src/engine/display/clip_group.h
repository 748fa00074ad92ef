#pragma once

#include <memory>
#include <optional>

#include "engine/display/group.h"

namespace engine {

/// A group whose children show only inside a w x h box centred on the group's origin (a scrolling
/// list, a page viewport). Touches outside the box do not reach the children. The box is clipped on
/// screen as the axis-aligned box around it, so a rotated clip group clips to its bounding box.
class ClipGroup : public Group {
 public:
  /// A new clip group of w x h at (x, y), inserted at the front of parent (null: detached).
  static std::shared_ptr<ClipGroup> create(Group* parent, double x, double y, double w, double h);

  ClipGroup(double w, double h) : w_(w), h_(h) {}

  std::optional<Bounds> localClip() const override { return Bounds{-w_ / 2, -h_ / 2, w_ / 2, h_ / 2}; }
  /// The children's extent cut to the clip box; the box itself when there are no visible children.
  Bounds contentBounds() const override;
  /// Changes the clip box.
  void setClipSize(double w, double h) {
    w_ = w;
    h_ = h;
  }
  /// Width and height of the clip box.
  double clipWidth() const { return w_; }
  double clipHeight() const { return h_; }

 private:
  double w_, h_;
};

}  // namespace engine
