#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/image_sheet.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"

namespace engine {
namespace {

std::vector<std::string> ids(const Group& g) {
  std::vector<std::string> out;
  for (const auto& c : g.children()) out.push_back(c->id);
  return out;
}

std::shared_ptr<Rect> named(Group& g, const char* id) {
  auto r = make<Rect>(g, 0, 0, 10, 10);
  r->id = id;
  return r;
}

TEST(DisplayTree, StackingOrderFollowsInsertToFrontAndToBack) {
  Stage stage({320, 480}, nullptr);
  auto a = named(stage, "a");
  auto b = named(stage, "b");
  auto c = named(stage, "c");
  EXPECT_EQ(ids(stage), (std::vector<std::string>{"a", "b", "c"}));
  a->toFront();
  EXPECT_EQ(ids(stage), (std::vector<std::string>{"b", "c", "a"}));
  c->toBack();
  EXPECT_EQ(ids(stage), (std::vector<std::string>{"c", "b", "a"}));
  auto d = std::make_shared<Rect>(0, 0, 1, 1);
  d->id = "d";
  stage.insert(1, d);
  EXPECT_EQ(ids(stage), (std::vector<std::string>{"c", "d", "b", "a"}));
  stage.insert(99, std::make_shared<Rect>(0, 0, 1, 1));
  EXPECT_EQ(stage.numChildren(), 5u);
}

TEST(DisplayTree, PinnedChildrenStayInFrontOfEverythingInsertedLater) {
  Group g;
  named(g, "a");
  auto overlay = std::make_shared<Rect>(0, 0, 1, 1);
  overlay->id = "overlay";
  g.insertPinned(overlay);
  auto ring = std::make_shared<Rect>(0, 0, 1, 1);
  ring->id = "ring";
  g.insertPinned(ring);
  named(g, "b");
  g.insert(99, named(g, "c"));
  EXPECT_EQ(ids(g), (std::vector<std::string>{"a", "b", "c", "overlay", "ring"}));
  // A pinned child that leaves frees its place: what comes next goes in front again.
  overlay->removeSelf();
  named(g, "d");
  EXPECT_EQ(ids(g), (std::vector<std::string>{"a", "b", "c", "d", "ring"}));
  auto other = Group::create(nullptr);
  other->insert(ring);
  named(g, "e");
  EXPECT_EQ(ids(g), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  g.removeAll();
  named(g, "f");
  named(g, "g");
  EXPECT_EQ(ids(g), (std::vector<std::string>{"f", "g"}));
}

TEST(DisplayTree, MovingToAnotherGroupKeepsTheObjectAlive) {
  Stage stage({320, 480}, nullptr);
  auto from = Group::create(&stage);
  auto to = Group::create(&stage);
  auto r = named(*from, "r");
  to->insert(r);
  EXPECT_EQ(from->numChildren(), 0u);
  EXPECT_EQ(r->parent(), to.get());
  EXPECT_FALSE(r->isRemoved());
  EXPECT_EQ(r->stage(), &stage);
}

TEST(DisplayTree, AGroupCannotTakeItsOwnAncestor) {
  Stage stage({320, 480}, nullptr);
  auto outer = Group::create(&stage);
  auto inner = Group::create(outer.get());
  inner->insert(outer);
  inner->insert(inner);
  EXPECT_EQ(outer->parent(), &stage);
  EXPECT_EQ(inner->numChildren(), 0u);
}

TEST(DisplayTree, RemovalEndsTheSubtreeAndAHandleSeesItGo) {
  Stage stage({320, 480}, nullptr);
  auto group = Group::create(&stage);
  std::weak_ptr<DisplayObject> handle = make<Rect>(*group, 0, 0, 10, 10);
  auto inner = Group::create(group.get());
  auto deep = make<Circle>(*inner, 0, 0, 5);
  group->removeSelf();
  EXPECT_TRUE(group->isRemoved());
  EXPECT_TRUE(deep->isRemoved());
  EXPECT_EQ(deep->stage(), nullptr);
  EXPECT_TRUE(handle.expired() || handle.lock()->isRemoved());
  EXPECT_EQ(stage.numChildren(), 0u);
  // A removed object cannot be put back.
  stage.insert(deep);
  EXPECT_EQ(stage.numChildren(), 0u);
  group.reset();
  inner.reset();
  EXPECT_TRUE(handle.expired());
}

TEST(DisplayTree, AlphaVisibilityAndBoundsGoThroughParents) {
  Stage stage({320, 480}, nullptr);
  auto outer = Group::create(&stage);
  outer->alpha = 0.5;
  outer->x = 100;
  outer->y = 50;
  outer->xScale = outer->yScale = 2;
  auto inner = Group::create(outer.get());
  inner->alpha = 0.5;
  auto r = make<Rect>(*inner, 10, 0, 20, 10);
  r->alpha = 0.8;
  EXPECT_DOUBLE_EQ(r->effectiveAlpha(), 0.2);
  EXPECT_DOUBLE_EQ(r->contentX(), 120);
  const Bounds b = r->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, 100);
  EXPECT_DOUBLE_EQ(b.xMax, 140);
  EXPECT_DOUBLE_EQ(b.yMin, 40);
  EXPECT_DOUBLE_EQ(b.yMax, 60);
  const Bounds gb = outer->contentBounds();
  EXPECT_DOUBLE_EQ(gb.xMin, 100);
  EXPECT_DOUBLE_EQ(gb.xMax, 140);
  EXPECT_TRUE(r->effectivelyVisible());
  outer->isVisible = false;
  EXPECT_FALSE(r->effectivelyVisible());
}

TEST(DisplayTree, RotationTurnsTheBoundsOnScreen) {
  Stage stage({320, 480}, nullptr);
  auto r = make<Rect>(stage, 100, 100, 40, 10);
  r->rotation = 90;
  const Bounds b = r->contentBounds();
  EXPECT_NEAR(b.xMin, 95, 1e-9);
  EXPECT_NEAR(b.xMax, 105, 1e-9);
  EXPECT_NEAR(b.yMin, 80, 1e-9);
  EXPECT_NEAR(b.yMax, 120, 1e-9);
}

TEST(ImageSheet, FramesByNumberAndByName) {
  ImageSheet sheet("images/game/dotSheet.png", {{0, 0, 50, 50, "dot"}, {50, 0, 50, 50, "dot_bg"}}, 100, 50);
  EXPECT_EQ(sheet.frameIndex("dot_bg"), 2);
  EXPECT_FALSE(sheet.frameIndex("hat"));
  EXPECT_EQ(sheet.frame(1)->name, "dot");
  EXPECT_EQ(sheet.frame(3), nullptr);
  EXPECT_EQ(sheet.frame(0), nullptr);
  auto grid = ImageSheet::uniform("s.png", 64, 64, 10, 256, 192);
  ASSERT_EQ(grid->frameCount(), 10);
  EXPECT_EQ(grid->frame(5)->x, 0);  // the second row starts at frame 5
  EXPECT_EQ(grid->frame(5)->y, 64);
  Image frameImage(std::shared_ptr<const ImageSheet>(grid), 6);
  EXPECT_EQ(frameImage.width(), 64);
  EXPECT_EQ(frameImage.frame(), 6);
}

// The splash spinner: 8 frames in 1000 ms, looped without end, read from the stage's game time.
TEST(Sprite, PlaysPausesAndLoopsOnGameTime) {
  Stage stage({320, 480}, nullptr);
  auto sheet = ImageSheet::uniform("images/menu/sprite_loading.png", 64, 64, 8, 512, 64);
  auto spin = make<Sprite>(stage, sheet, Sequence{.start = 1, .count = 8, .timeMs = 1000});
  EXPECT_EQ(spin->frameIndex(), 1);
  stage.setNowMs(500);
  EXPECT_EQ(spin->frameIndex(), 1);  // not playing yet
  spin->play();
  stage.setNowMs(500 + 250);
  EXPECT_EQ(spin->frameIndex(), 3);
  spin->pause();
  stage.setNowMs(5000);
  EXPECT_EQ(spin->frameIndex(), 3);
  spin->play();
  stage.setNowMs(5000 + 1000);  // a whole pass later: same frame, it loops
  EXPECT_EQ(spin->frameIndex(), 3);
  EXPECT_TRUE(spin->isPlaying());
  EXPECT_EQ(spin->width(), 64);

  auto once = make<Sprite>(stage, sheet, Sequence{.frames = {2, 4, 6}, .timeMs = 300, .loopCount = 2});
  once->play();
  stage.setNowMs(6000 + 150);
  EXPECT_EQ(once->sheetFrame(), 4);
  stage.setNowMs(6000 + 10000);
  EXPECT_EQ(once->sheetFrame(), 6);  // two passes, then it rests on the last frame
  EXPECT_FALSE(once->isPlaying());
  once->play();  // restarts from the first frame
  EXPECT_EQ(once->sheetFrame(), 2);
}

// The window's loop sleeps until a playing sprite's next frame: that time is when the frame
// changes, not a moment before or after, and there is none once it stops.
TEST(Sprite, TellsWhenItsFrameChangesNext) {
  Stage stage({320, 480}, nullptr);
  auto sheet = ImageSheet::uniform("images/menu/sprite_loading.png", 64, 64, 8, 512, 64);
  auto spin = make<Sprite>(stage, sheet, Sequence{.start = 1, .count = 8, .timeMs = 1000});
  auto once = make<Sprite>(stage, sheet, Sequence{.frames = {2, 4, 6}, .timeMs = 300, .loopCount = 1});
  EXPECT_EQ(spin->nextChangeMs(), std::numeric_limits<double>::infinity());  // not playing
  stage.setNowMs(40);
  spin->play();
  once->play();
  // Playing from 40: the spinner steps every 125 ms, the other every 100 ms, three times.
  for (const double now : {40.0, 100.0, 164.9, 165.0, 300.0, 1039.0}) {
    stage.setNowMs(now);
    for (const auto& sprite : {spin, once}) {
      if (!sprite->isPlaying()) continue;
      const double next = sprite->nextChangeMs();
      ASSERT_GT(next, now) << now;
      const int shown = sprite->frameIndex();
      if (next == std::numeric_limits<double>::infinity()) {
        // On the last frame of its last pass, where it stays.
        stage.setNowMs(now + 10000);
        EXPECT_EQ(sprite->frameIndex(), shown) << "from " << now;
        stage.setNowMs(now);
        continue;
      }
      stage.setNowMs(next - 0.01);
      EXPECT_EQ(sprite->frameIndex(), shown) << "from " << now << ", before " << next;
      stage.setNowMs(next);
      EXPECT_NE(sprite->frameIndex(), shown) << "from " << now << ", at " << next;
      stage.setNowMs(now);
    }
  }
  stage.setNowMs(400);  // the single pass is over
  EXPECT_EQ(once->nextChangeMs(), std::numeric_limits<double>::infinity());
  spin->pause();
  EXPECT_EQ(spin->nextChangeMs(), std::numeric_limits<double>::infinity());
}

TEST(Line, BoundsCoverBothEndsAndTheStroke) {
  Stage stage({320, 480}, nullptr);
  auto l = make<Line>(stage, 10, 20, 110, 20);
  l->setStrokeWidth(4);
  EXPECT_DOUBLE_EQ(l->x, 60);
  const Bounds b = l->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, 8);
  EXPECT_DOUBLE_EQ(b.xMax, 112);
  EXPECT_DOUBLE_EQ(b.yMin, 18);
  EXPECT_DOUBLE_EQ(b.yMax, 22);
}

}  // namespace
}  // namespace engine
