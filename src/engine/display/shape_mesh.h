#pragma once

#include <vector>

#include "engine/core/affine.h"
#include "engine/display/color.h"

namespace engine {

/// A point in pixels.
struct Point {
  double x, y;
};

/// One vertex of a triangle list: position in pixels and colour (premultiplication is left to SDL).
struct MeshVertex {
  float x, y;
  Color color;
};

/// Outline of a rectangle w x h centred on the origin, clockwise on screen.
std::vector<Point> rectOutline(double w, double h);
/// Outline of a rounded rectangle, corners of radius r made of segments per quarter.
std::vector<Point> roundedRectOutline(double w, double h, double r, int segments);
/// Outline of a circle of radius r with the given number of segments.
std::vector<Point> circleOutline(double r, int segments);
/// Segments that keep a curve of radius pixels smooth on screen.
int segmentsFor(double radiusPixels);
/// points mapped through m.
std::vector<Point> transformed(const std::vector<Point>& points, const Affine& m);

/// A rounded box in pixels: half sizes, corner radii along x and y (they differ when the box is
/// stretched), and the width of its outline band when only that is drawn (0 fills the box).
struct PixelBox {
  double halfW, halfH, radiusX, radiusY, stroke;
};
/// Share 0..1 of the pixel centred at (x, y), relative to the box's centre, that the box (or its
/// outline band) covers: a one-pixel ramp across each edge, the same feather the meshes have.
double boxCoverage(const PixelBox& box, double x, double y);
/// How far inside the box's straight sides the column at x lies (boxDepthY: the row at y), 0 where
/// it reaches a corner's curve or lies outside. A pixel whose column and row are both at least the
/// ramp's half width inside (0.5, or stroke / 2 + 0.5 for an outline) is sure of its coverage
/// (fully covered, or inside the outline's hole) without measuring its distance.
double boxDepthX(const PixelBox& box, double x);
double boxDepthY(const PixelBox& box, double y);

/// Appends triangles filling a convex polygon (pixels) in colour, with a one-pixel feathered rim so
/// its edges are antialiased.
void fillConvex(const std::vector<Point>& polygon, Color color, std::vector<MeshVertex>& out);
/// Appends triangles of a band width pixels wide centred on a closed polygon's outline, feathered on
/// both sides.
void strokeClosed(const std::vector<Point>& polygon, double width, Color color, std::vector<MeshVertex>& out);

}  // namespace engine
