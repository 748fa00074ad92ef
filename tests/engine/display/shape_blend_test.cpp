/*
 * Draws half-opaque shapes over a flat background and compares the pixels with the colour that a
 * single blend gives. Each ShapeCase pairs a function that makes a shape with one that computes
 * the distance of a point from that shape's edge, independently of the renderer. The test draws
 * the shape on a software canvas, then uses the distance to sort pixels into inside, outside and
 * rim, with a check for each. The two functions of a case repeat the same geometry, so a change to
 * one must be made to the other.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "engine/display/assets.h"
#include "engine/display/group.h"
#include "engine/display/renderer.h"
#include "engine/display/shapes.h"
#include "software_canvas.h"

namespace engine {
namespace {

constexpr int kW = 640, kH = 360;
constexpr Uint8 kBg[3] = {40, 80, 160};
constexpr Color kInk{1.0f, 0.8f, 0.2f, 1};

// Signed distance (pixels, negative inside) from p to a box of half sizes hx, hy with corner
// radius r, the box centred on c and turned by deg.
double boxDistance(double px, double py, double cx, double cy, double deg, double hx, double hy, double r) {
  // Turning the point back by deg lets the box be treated as upright. The absolute values then
  // fold all four corners into one, measured from a box shrunk by r on each side.
  const double t = -deg * std::numbers::pi / 180;
  const double dx = px - cx, dy = py - cy;
  const double lx = std::abs(dx * std::cos(t) - dy * std::sin(t)) - (hx - r);
  const double ly = std::abs(dx * std::sin(t) + dy * std::cos(t)) - (hy - r);
  // The hypot term measures points outside the shrunken box, the min term those inside; one of
  // them is always zero. For a 180 x 90 box with r 0, a point 10 right of the edge at mid height
  // gives 10, and the centre gives max(-90, -45) = -45.
  return std::hypot(std::max(lx, 0.0), std::max(ly, 0.0)) + std::min(std::max(lx, ly), 0.0) - r;
}

// Distance to an ellipse of semi-axes ea, eb centred on c and turned by deg, to first order: close
// enough near the rim, where the checks draw their lines.
double ellipseDistance(double px, double py, double cx, double cy, double deg, double ea, double eb) {
  const double t = -deg * std::numbers::pi / 180;
  const double dx = px - cx, dy = py - cy;
  const double lx = dx * std::cos(t) - dy * std::sin(t), ly = dx * std::sin(t) + dy * std::cos(t);
  // rho is 1 on the rim, below 1 inside and above 1 outside.
  const double rho = std::hypot(lx / ea, ly / eb);
  // At the centre the division below would be by zero; the nearest rim point is one shorter
  // semi-axis away.
  if (rho < 1e-9) return -std::min(ea, eb);
  // Dividing by the length of rho's gradient turns the ratio into pixels. With ea 96, a point 98
  // along that axis has rho 98/96 and gradient 1/96, which gives 2.
  return (rho - 1) / std::hypot(lx / (ea * ea * rho), ly / (eb * eb * rho));
}

struct ShapeCase {
  const char* name;
  std::function<std::shared_ptr<DisplayObject>()> make;
  // Distance of a pixel centre to the covered area, negative inside.
  std::function<double(double, double)> distance;
};

std::shared_ptr<DisplayObject> turned(std::shared_ptr<DisplayObject> o, double deg) {
  o->rotation = deg;
  return o;
}

// The transparent fill leaves only a band centred on the outline, reaching width / 2 to either
// side. The outline cases therefore take the absolute edge distance minus half the width.
std::shared_ptr<DisplayObject> stroked(std::shared_ptr<DisplayObject> o, double width) {
  o->setFillColor(Color{0, 0, 0, 0});
  o->setStrokeColor(kInk);
  o->setStrokeWidth(width);
  return o;
}

const ShapeCase kCases[] = {
    {"rect", [] { return std::make_shared<Rect>(150.3, 110.6, 180, 90); },
     [](double x, double y) { return boxDistance(x, y, 150.3, 110.6, 0, 90, 45, 0); }},
    {"rect turned", [] { return turned(std::make_shared<Rect>(160, 120, 180, 90), 30); },
     [](double x, double y) { return boxDistance(x, y, 160, 120, 30, 90, 45, 0); }},
    {"rounded rect like the top bar", [] { return std::make_shared<RoundedRect>(320, 70, 552, 60, 30); },
     [](double x, double y) { return boxDistance(x, y, 320, 70, 0, 276, 30, 30); }},
    {"rounded rect turned", [] { return turned(std::make_shared<RoundedRect>(160, 120, 200, 80, 20), -20); },
     [](double x, double y) { return boxDistance(x, y, 160, 120, -20, 100, 40, 20); }},
    {"circle", [] { return std::make_shared<Circle>(160.5, 120.25, 70); },
     [](double x, double y) { return std::hypot(x - 160.5, y - 120.25) - 70; }},
    {"ellipse turned",
     [] {
       auto e = turned(std::make_shared<Circle>(160, 120, 60), 25);
       // The circle is stretched along its own x axis before it is turned, so the semi-axes are 60
       // * 1.6 = 96 and 60, with the long one at 25 degrees.
       e->xScale = 1.6;
       return e;
     },
     [](double x, double y) { return ellipseDistance(x, y, 160, 120, 25, 96, 60); }},
    {"line diagonal", [] { return std::make_shared<Line>(40, 40, 280, 200); },
     [](double x, double y) {
       // The line is modelled as a turned box around its midpoint (160, 120), about 288.4 long.
       // The half thickness of 4 comes from the stroke width of 8 that the test sets.
       const double len = std::hypot(240.0, 160.0);
       return boxDistance(x, y, 160, 120, std::atan2(160.0, 240.0) * 180 / std::numbers::pi, len / 2, 4, 0);
     }},
    {"line level", [] { return std::make_shared<Line>(40.5, 120.3, 280, 120.3); },
     [](double x, double y) { return boxDistance(x, y, 160.25, 120.3, 0, 119.75, 4, 0); }},
    {"rounded rect outline", [] { return stroked(std::make_shared<RoundedRect>(160, 120, 240, 160, 30), 8); },
     [](double x, double y) { return std::abs(boxDistance(x, y, 160, 120, 0, 120, 80, 30)) - 4; }},
    {"circle outline turned", [] { return turned(stroked(std::make_shared<Circle>(160, 120, 80), 10), 10); },
     [](double x, double y) { return std::abs(std::hypot(x - 160, y - 120) - 80) - 5; }},
};

class ShapeBlend : public ::testing::TestWithParam<ShapeCase> {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<testing::SoftwareCanvas>(kW, kH);
    ASSERT_TRUE(canvas_->ok()) << SDL_GetError();
    // These two pointers are borrowed; canvas_ owns what they point to and frees it when the
    // fixture is destroyed.
    sdl_ = canvas_->sdl;
    renderer_ = canvas_->renderer.get();
  }
  int channel(int x, int y, int ch) const {
    const Uint32 v = canvas_->pixel(x, y);
    // ch 0, 1 and 2 shift by 16, 8 and 0 bits, picking red, green and blue from the ARGB value.
    return static_cast<int>((v >> (16 - 8 * ch)) & 0xFF);
  }

  std::unique_ptr<testing::SoftwareCanvas> canvas_;
  SDL_Renderer* sdl_ = nullptr;
  Renderer* renderer_ = nullptr;
};

// A translucent shape blends each pixel once: no seams where the triangles of a mesh meet or where
// the feathered rim lies over the fill; its rim stays antialiased and nothing spills outside.
TEST_P(ShapeBlend, HalfOpaqueShapeBlendsEachPixelOnce) {
  const ShapeCase& c = GetParam();
  auto shape = c.make();
  // Outlined cases must keep their transparent fill, or the ink would also cover the middle that
  // their distance function calls outside.
  shape->setFillColor(shape->strokeWidth() > 0 ? Color{0, 0, 0, 0} : kInk);
  if (dynamic_cast<Line*>(shape.get())) {
    shape->setStrokeColor(kInk);
    // Must stay twice the half thickness of 4 used by the line cases.
    shape->setStrokeWidth(8);
  }
  shape->alpha = 0.5;
  SDL_SetRenderDrawColor(sdl_, kBg[0], kBg[1], kBg[2], 255);
  SDL_RenderClear(sdl_);
  renderer_->drawObject(*shape, Affine{}, 1);
  // SDL queues drawing commands; without the flush the surface could still lack them when its
  // pixels are read.
  SDL_RenderFlush(sdl_);

  // Opacity is rounded to 8 bits: 0.5 * 255 becomes 128, so the real share is 128/255, about
  // 0.502.
  const double a = std::lround(0.5 * 255) / 255.0;
  const double ink[3] = {kInk.r * 255.0, kInk.g * 255.0, kInk.b * 255.0};
  int inside = 0, rim = 0, worst = 0, worstX = -1, worstY = -1, spilled = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Distances are taken at pixel centres. The band within 2 pixels of the edge is left out of
      // both the inside and outside checks, since antialiasing may touch it.
      const double d = c.distance(x + 0.5, y + 0.5);
      for (int ch = 0; ch < 3; ++ch) {
        const int v = channel(x, y, ch);
        if (d < -2) {
          // Red should be about 255 * 0.502 + 40 * 0.498 = 148. A pixel blended twice would reach
          // about 202, so a seam shows clearly. The cast drops the fraction, so a difference just
          // under 2 counts as 1.
          const int off = static_cast<int>(std::abs(v - (ink[ch] * a + kBg[ch] * (1 - a))));
          if (off > worst) {
            worst = off;
            worstX = x;
            worstY = y;
          }
        } else if (d > 2 && v != kBg[ch]) {
          // Counts channels, so one stray pixel can add up to three.
          ++spilled;
        }
      }
      if (d < -2) ++inside;
      // Partly covered pixels along the edge: between the background and the full blend.
      if (std::abs(d) < 0.45) {
        // Red has the widest gap between background and blend, 40 to about 148. The margin of 8 at
        // both ends keeps nearly bare or nearly full pixels out of the count.
        const int v = channel(x, y, 0);
        if (v > kBg[0] + 8 && v < ink[0] * a + kBg[0] * (1 - a) - 8) ++rim;
      }
    }
  // With no pixels inside, worst would stay 0 and the blend check would pass without testing
  // anything.
  ASSERT_GT(inside, 100);
  EXPECT_LE(worst, 1) << c.name << ": pixel (" << worstX << ", " << worstY << ") is off the blend by " << worst;
  EXPECT_EQ(spilled, 0) << c.name << ": channels changed outside the shape";
  EXPECT_GT(rim, 20) << c.name << ": edge not antialiased, " << rim << " partly covered pixels";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeBlend, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                           std::string n = info.param.name;
                           // Only spaces are replaced, so case names may hold just letters,
                           // digits, underscores and spaces.
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

}  // namespace
}  // namespace engine
