#include "engine/display/clip_group.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/display/assets.h"
#include "engine/display/renderer.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/input/touch.h"
#include "software_canvas.h"

namespace engine {
namespace {

constexpr int kW = 320, kH = 240;
constexpr Color kInk{1, 0, 0, 1};

// A 100 x 60 clip box centred on (100, 100): x 50..150, y 70..130.
constexpr double kClipX = 100, kClipY = 100, kClipW = 100, kClipH = 60;

struct ChildCase {
  const char* name;
  std::function<std::shared_ptr<DisplayObject>()> make;  // covers the whole clip box and well beyond
};

void PrintTo(const ChildCase& c, std::ostream* out) { *out << c.name; }

// One of each drawing path: plain fills, a mesh, a cached mask and a disc.
const ChildCase kChildren[] = {
    {"opaque rect", [] { return std::make_shared<Rect>(0, 0, 300, 300); }},
    {"turned rect", [] {
       auto r = std::make_shared<Rect>(0, 0, 300, 300);
       r->rotation = 10;
       return r;
     }},
    {"translucent rounded rect", [] {
       auto r = std::make_shared<RoundedRect>(0, 0, 300, 300, 20);
       r->alpha = 0.5;
       return r;
     }},
    {"circle", [] { return std::make_shared<Circle>(0, 0, 200); }},
};

class ClipDraw : public ::testing::TestWithParam<ChildCase> {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<testing::SoftwareCanvas>(kW, kH);
    ASSERT_TRUE(canvas_->ok()) << SDL_GetError();
    sdl_ = canvas_->sdl;
    renderer_ = canvas_->renderer.get();
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
  }
  Uint8 red(int x, int y) const {
    const Uint32 v = canvas_->pixel(x, y);
    return static_cast<Uint8>((v >> 16) & 0xFF);
  }
  std::unique_ptr<testing::SoftwareCanvas> canvas_;
  SDL_Renderer* sdl_ = nullptr;
  Renderer* renderer_ = nullptr;
};

TEST_P(ClipDraw, ChildShowsOnlyInsideTheBoxAndLaterSiblingsAreNotClipped) {
  Group root;
  auto clip = ClipGroup::create(&root, kClipX, kClipY, kClipW, kClipH);
  auto child = GetParam().make();
  child->setFillColor(kInk);
  clip->insert(child);
  // Drawn after the clip group, far outside its box: the clip must be over by then.
  auto after = make<Rect>(root, 280, 200, 20, 20);
  after->setFillColor(kInk);
  renderer_->drawObject(root, Affine{}, 1);

  EXPECT_GT(red(100, 100), 100) << "centre of the box";
  EXPECT_GT(red(52, 72), 100) << "just inside the top-left corner";
  EXPECT_GT(red(147, 127), 100) << "just inside the bottom-right corner";
  for (auto [x, y] : {std::pair{47, 100}, {153, 100}, {100, 66}, {100, 134}, {20, 20}})
    EXPECT_EQ(red(x, y), 0) << "outside the box at " << x << ", " << y;
  EXPECT_GT(red(280, 200), 100) << "a later sibling outside the box";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClipDraw, ::testing::ValuesIn(kChildren),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST_F(ClipDraw, NestedBoxesIntersectAndABoxOutsideItsParentsShowsNothing) {
  Group root;
  auto outer = ClipGroup::create(&root, kClipX, kClipY, kClipW, kClipH);
  // Inner box x 100..200 in content units: only 100..150 lies in the outer one.
  auto inner = ClipGroup::create(outer.get(), 50, 0, 100, 100);
  auto ink = make<Rect>(*inner, 0, 0, 400, 400);
  ink->setFillColor(kInk);
  // Wholly outside the outer box.
  auto away = ClipGroup::create(outer.get(), 150, 0, 20, 20);
  auto hidden = make<Rect>(*away, 0, 0, 20, 20);
  hidden->setFillColor(kInk);
  renderer_->drawObject(root, Affine{}, 1);

  EXPECT_GT(red(120, 100), 100);
  EXPECT_EQ(red(90, 100), 0) << "outside the inner box";
  EXPECT_EQ(red(160, 100), 0) << "inside the inner box but outside the outer one";
  EXPECT_EQ(red(100, 60), 0) << "above the outer box";
  EXPECT_EQ(red(250, 100), 0) << "a box outside its parent's";
}

struct TouchCase {
  const char* name;
  double x, y;
  bool childTouchable;
  bool childHit;
};

// The child is a 200 x 200 square around the box, so every point below lies on it.
const TouchCase kTouches[] = {
    {"inside the box", 100, 100, true, true},
    {"on the box's edge", 150, 130, true, true},
    {"left of the box", 40, 100, true, false},
    {"below the box", 100, 140, true, false},
    {"inside, children switched off", 100, 100, false, false},
};

TEST(ClipTouch, OnlyTheVisiblePartOfAChildIsTouched) {
  for (const auto& c : kTouches) {
    Stage stage{{kW, kH}, nullptr};
    TouchDispatcher touches{stage};
    auto clip = ClipGroup::create(&stage, kClipX, kClipY, kClipW, kClipH);
    clip->childrenTouchable = c.childTouchable;
    auto child = make<Rect>(*clip, 0, 0, 200, 200);
    bool childHit = false, behindHit = false;
    child->setTouchListener([&](const TouchEvent&) { return childHit = true; });
    // Beneath the clip group: gets what the clipped child does not take.
    auto behind = make<Rect>(stage, 100, 100, 300, 300);
    behind->toBack();
    behind->setTouchListener([&](const TouchEvent&) { return behindHit = true; });
    touches.dispatch(TouchPhase::Began, c.x, c.y);
    EXPECT_EQ(childHit, c.childHit) << c.name;
    EXPECT_EQ(behindHit, !c.childHit) << c.name;
  }
}

TEST(ClipBounds, ReportTheVisiblePart) {
  Group root;
  auto clip = ClipGroup::create(&root, kClipX, kClipY, kClipW, kClipH);
  const Bounds box = clip->contentBounds();
  EXPECT_EQ(box.xMin, 50);
  EXPECT_EQ(box.yMax, 130) << "empty: the box itself";

  make<Rect>(*clip, 40, 0, 60, 20);  // x 110..170, y 90..110
  const Bounds cut = clip->contentBounds();
  EXPECT_EQ(cut.xMin, 110);
  EXPECT_EQ(cut.xMax, 150);
  EXPECT_EQ(cut.yMin, 90);
  EXPECT_EQ(cut.yMax, 110);
}

}  // namespace
}  // namespace engine
