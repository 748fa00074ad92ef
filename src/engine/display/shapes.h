#pragma once

#include "engine/display/display_object.h"

namespace engine {

/// Filled rectangle of w x h centred on (x, y); antialiased edges.
class Rect : public DisplayObject {
 public:
  Rect(double x, double y, double w, double h);
  const char* kindName() const override { return "rect"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  double width() const override { return w_; }
  double height() const override { return h_; }
  void setSize(double w, double h) { w_ = w; h_ = h; }

 protected:
  double w_, h_;
};

/// Rectangle with corners rounded to radius (clamped to half the shorter side).
class RoundedRect : public Rect {
 public:
  RoundedRect(double x, double y, double w, double h, double radius);
  const char* kindName() const override { return "roundedRect"; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  double radius() const { return radius_; }

 private:
  double radius_;
};

/// Filled circle of radius centred on (x, y).
class Circle : public DisplayObject {
 public:
  Circle(double x, double y, double radius);
  const char* kindName() const override { return "circle"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  double width() const override { return 2 * radius_; }
  double height() const override { return 2 * radius_; }
  double radius() const { return radius_; }
  void setRadius(double r) { radius_ = r; }

 private:
  double radius_;
};

/// Straight line from (x1, y1) to (x2, y2) in the parent's units, drawn with the stroke colour and
/// width (width 1 unless set). Its x, y is the midpoint; moving it moves both ends.
class Line : public DisplayObject {
 public:
  Line(double x1, double y1, double x2, double y2);
  const char* kindName() const override { return "line"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  double width() const override;
  double height() const override;
  /// Ends relative to the midpoint.
  double dx1() const { return dx1_; }
  double dy1() const { return dy1_; }
  double dx2() const { return -dx1_; }
  double dy2() const { return -dy1_; }
  Bounds contentBounds() const override;

 private:
  double dx1_, dy1_;
};

}  // namespace engine
