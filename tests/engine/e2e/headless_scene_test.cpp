#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/app/body_links.h"
#include "engine/automation/automation.h"
#include "engine/display/image.h"
#include "engine/display/image_sheet.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/physics/physics_world.h"
#include "support/unique_test_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

// Solid-colour PNGs written into a fresh resource directory: the 1x image is red and its @2x
// variant blue, so the colour on screen tells which file the display scale chose.
void writeSolid(const fs::path& path, int w, int h, Uint32 argb) {
  fs::create_directories(path.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, argb);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

// A sheet of four 16 x 16 frames side by side: red, green, blue, yellow (at 2x: 32 x 32 each).
void writeSheet(const fs::path& path, int scale) {
  const Uint32 colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64 * scale, 16 * scale, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int i = 0; i < 4; ++i) {
    SDL_Rect r{i * 16 * scale, 0, 16 * scale, 16 * scale};
    SDL_FillRect(s, &r, colours[i]);
  }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

class Shot {
 public:
  explicit Shot(const fs::path& file) : s_(IMG_Load(file.c_str())) {
    if (s_) {
      SDL_Surface* c = SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s_);
      s_ = c;
    }
  }
  ~Shot() {
    if (s_) SDL_FreeSurface(s_);
  }
  bool ok() const { return s_ != nullptr; }
  int width() const { return s_->w; }
  int height() const { return s_->h; }
  // Pixel at content point (x, y): the shot is 2 pixels per content unit.
  Rgb at(double x, double y) const { return pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); }
  Rgb pixel(int px, int py) const {
    const Uint32 v = static_cast<const Uint32*>(s_->pixels)[py * (s_->pitch / 4) + px];
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
  }
  // Number of pixels darker than mid-grey inside a content box.
  int darkIn(double x0, double y0, double x1, double y1) const {
    int n = 0;
    for (double y = y0; y < y1; y += 0.5)
      for (double x = x0; x < x1; x += 0.5) {
        const Rgb c = at(x, y);
        if (c.r + c.g + c.b < 3 * 128) ++n;
      }
    return n;
  }

 private:
  SDL_Surface* s_;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 8) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

constexpr Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255};

// Everything the game's screens are made of, in one scene.
class PartsScene : public Scene {
 public:
  explicit PartsScene(App& app) : app_(app) {}
  void create() override {
    image = make<Image>(view(), "images/test/square.png", 40, 40);
    image->x = 40;
    image->y = 60;
    auto sheet = ImageSheet::uniform("images/test/sheet.png", 16, 16, 4, 64, 16);
    sprite = make<Sprite>(view(), sheet, Sequence{.start = 1, .count = 4, .timeMs = 400});
    sprite->x = 280;
    sprite->y = 60;
    sprite->xScale = sprite->yScale = 2;
    text = make<Text>(view(), "Quobs 123", 160, 500, "DejaVu Sans", 24);
    rect = make<Rect>(view(), 60, 300, 60, 40);
    rect->setFillColor(0, 1, 0);
    circle = make<Circle>(view(), 160, 300, 30);
    circle->setFillColor(0, 0, 1);
    rounded = make<RoundedRect>(view(), 260, 300, 60, 60, 20);
    rounded->setFillColor(1, 0, 0);
    line = make<Line>(view(), 20, 400, 300, 400);
    line->setStrokeWidth(4);
    box = make<Rect>(view(), 110, 150, 20, 20);
    box->setFillColor(1, 0, 1);
  }
  void enter() override {
    TweenParams move;
    move.time = 1000;
    move.x = 200.0;
    move.owner = this;
    app_.tweens().to(image, move);
    sprite->play();
    BodyDef def;
    def.x = box->x;
    def.y = box->y;
    ShapeDef shape;
    shape.width = 20;
    shape.height = 20;
    app_.bodies().attach(box, app_.physics().createBody(def, {shape}));
  }

  std::shared_ptr<Image> image;
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Text> text;
  std::shared_ptr<Rect> rect, box;
  std::shared_ptr<Circle> circle;
  std::shared_ptr<RoundedRect> rounded;
  std::shared_ptr<Line> line;

 private:
  App& app_;
};

class HeadlessSceneTest : public ::testing::Test {
 protected:
  fs::path dir = test_support::uniqueTestDir("engine_e2e_test");
  std::unique_ptr<App> app;
  PartsScene* scene = nullptr;

  void SetUp() override {
    fs::remove_all(dir);
    writeSolid(dir / "res/images/test/square.png", 20, 20, 0xFFFF0000);
    writeSolid(dir / "res/images/test/square@2x.png", 40, 40, 0xFF0000FF);
    writeSheet(dir / "res/images/test/sheet.png", 1);
    writeSheet(dir / "res/images/test/sheet@2x.png", 2);
    AppOptions o;
    o.headless = true;
    o.documentsDir = (dir / "docs").string();
    o.resourceDir = (dir / "res").string();
    app = std::make_unique<App>(o);
    app->registerScene("parts", [this] {
      auto s = std::make_unique<PartsScene>(*app);
      scene = s.get();
      return s;
    });
    app->start([](App& a) { a.scenes().gotoScene("parts"); });
    app->scenes().apply();
  }
  void TearDown() override {
    app.reset();
    fs::remove_all(dir);
  }
};

TEST_F(HeadlessSceneTest, ShotShowsEveryPartAfterTheVirtualClockMoves) {
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(app->automation().handle("step 1000"), nlohmann::json({{"time", 1000}}));
  const fs::path file = dir / "shot.png";
  ASSERT_EQ(app->automation().handle("shot " + file.string()), nlohmann::json({{"ok", true}}));
  Shot shot(file);
  ASSERT_TRUE(shot.ok());
  if (const char* keep = std::getenv("ENGINE_E2E_KEEP_SHOT")) fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
  EXPECT_EQ(shot.width(), 640);
  EXPECT_EQ(shot.height(), 1136);

  // The tweened image ended at x = 200, drawn from its @2x file (blue), and left its start.
  EXPECT_DOUBLE_EQ(scene->image->x, 200);
  EXPECT_TRUE(near(shot.at(200, 60), kBlue));
  EXPECT_TRUE(near(shot.at(40, 60), kWhite));
  // The sprite: 1000 ms into passes of 400 ms over 4 frames is the third frame, blue.
  EXPECT_EQ(scene->sprite->frameIndex(), 3);
  EXPECT_TRUE(near(shot.at(280, 60), kBlue));
  EXPECT_TRUE(near(shot.at(280 + 15, 60 + 15), kBlue));  // scaled to 32 x 32 around its centre
  EXPECT_TRUE(near(shot.at(280 + 17, 60), kWhite));
  // Shapes in their colours, background white around them.
  EXPECT_TRUE(near(shot.at(60, 300), kGreen));
  EXPECT_TRUE(near(shot.at(160, 300), kBlue));
  EXPECT_TRUE(near(shot.at(260, 300), kRed));
  EXPECT_TRUE(near(shot.at(232, 272), kWhite));  // the rounded corner is cut off
  EXPECT_TRUE(near(shot.at(160, 400), {0, 0, 0}, 16));
  EXPECT_TRUE(near(shot.at(160, 403), kWhite));
  EXPECT_TRUE(near(shot.at(5, 5), kWhite));
  // The text is measured and drawn inside its bounds.
  EXPECT_GT(scene->text->width(), 60);
  EXPECT_GT(scene->text->height(), 20);
  const Bounds tb = scene->text->contentBounds();
  EXPECT_GT(shot.darkIn(tb.xMin, tb.yMin, tb.xMax, tb.yMax), 100);
  // The box fell under gravity (about 294 units/s^2: some 150 units in a second) and is drawn there.
  EXPECT_NEAR(scene->box->y, 150 + 150, 12);
  EXPECT_TRUE(near(shot.at(110, scene->box->y), kMagenta));
  EXPECT_TRUE(near(shot.at(110, 150), kWhite));
}

TEST_F(HeadlessSceneTest, ShapeEdgesAreAntialiased) {
  scene->rect->rotation = 30;  // a slanted edge, drawn as geometry with a feathered rim
  const fs::path file = dir / "edge.png";
  ASSERT_TRUE(app->shot(file.string()));
  Shot shot(file);
  // On the rim of the blue circle (radius 60 pixels around (320, 600)) most pixels are blends of
  // blue and white, not one or the other.
  auto blend = [](Rgb c) { return c.r > 20 && c.r < 235; };
  int rim = 0, blended = 0;
  for (int py = 530; py <= 670; ++py)
    for (int px = 250; px <= 390; ++px) {
      const double d = std::hypot(px + 0.5 - 320, py + 0.5 - 600);
      if (std::abs(d - 60) > 0.3) continue;
      ++rim;
      if (blend(shot.pixel(px, py))) ++blended;
    }
  ASSERT_GT(rim, 100);
  EXPECT_GT(blended, rim / 2);
  // Across the rotated rectangle's slanted top edge, some pixel lies between green and white.
  int slanted = 0;
  for (int py = 540; py < 620; ++py) {
    const Rgb c = shot.pixel(120, py);
    if (c.r > 20 && c.r < 235) ++slanted;
  }
  EXPECT_GE(slanted, 1);
}

TEST_F(HeadlessSceneTest, UnrotatedEdgesShadePartlyCoveredPixelsByTheirShare) {
  // Black bars on white at quarter-pixel positions (2 pixels per unit): the grey of the edge pixel
  // says how much of it the bar covers.
  struct Case {
    double left, width;  // content units
    int column;          // pixel column looked at
    double coverage;
  };
  const Case cases[] = {
      {10.125, 20, 20, 0.75},  // starts a quarter into column 20
      {10.125, 20, 60, 0.25},  // ends at 60.25
      {10.125, 20, 40, 1.0},   // inside
      {10.25, 0.2, 20, 0.4},   // thinner than a pixel, inside one column
      {10.0, 0.1, 21, 0.0},    // nothing spills into the next column
  };
  int row = 0;
  for (const auto& c : cases) {
    const double y = 420 + 8 * row++;
    auto bar = make<Rect>(app->stage(), c.left + c.width / 2, y, c.width, 4);
    bar->setFillColor(0, 0, 0);
  }
  const fs::path file = dir / "bars.png";
  ASSERT_TRUE(app->shot(file.string()));
  Shot shot(file);
  row = 0;
  for (const auto& c : cases) {
    const int py = static_cast<int>((420 + 8 * row++) * 2);
    const double grey = shot.pixel(c.column, py).r;
    EXPECT_NEAR(1 - grey / 255, c.coverage, 0.02) << "left " << c.left << " column " << c.column;
  }
}

TEST_F(HeadlessSceneTest, RemovingTheSceneStopsItsTweenAndBody) {
  app->step(500);
  const double x = scene->image->x;
  EXPECT_GT(x, 100);
  EXPECT_LT(x, 140);
  auto image = scene->image;
  app->registerScene("empty", [] { return std::make_unique<Scene>(); });
  app->scenes().gotoScene("empty");
  app->scenes().apply();
  app->scenes().removeAll();
  EXPECT_EQ(app->bodies().size(), 1u);
  app->step(1000);
  EXPECT_DOUBLE_EQ(image->x, x);
  EXPECT_EQ(app->bodies().size(), 0u);
  EXPECT_EQ(app->physics().bodyCount(), 0);
}

TEST_F(HeadlessSceneTest, AGroupRendersIntoAJpeg) {
  const fs::path file = dir / "docs/share.jpg";
  ASSERT_TRUE(app->saveJpeg(*scene->rect, file.string()));
  Shot jpeg(file);
  ASSERT_TRUE(jpeg.ok());
  EXPECT_EQ(jpeg.width(), 120);  // 60 x 40 units at 2 pixels a unit
  EXPECT_EQ(jpeg.height(), 80);
  EXPECT_TRUE(near(jpeg.at(30, 20), kGreen, 24));
}

// A share image is 330 units wide; the content area is 320. Nothing of it may be cut off.
TEST_F(HeadlessSceneTest, AGroupWiderThanTheScreenRendersWhole) {
  auto wide = Group::create(&scene->view());
  wide->x = 160;
  wide->y = 200;
  auto body = make<Rect>(*wide, 0, 0, 330, 330);
  body->setFillColor(0, 1, 0);
  auto rightEdge = make<Rect>(*wide, 160, 0, 10, 330);
  rightEdge->setFillColor(0, 0, 1);
  const fs::path file = dir / "docs/wide.jpg";
  ASSERT_TRUE(app->saveJpeg(*wide, file.string()));
  Shot jpeg(file);
  ASSERT_TRUE(jpeg.ok());
  EXPECT_EQ(jpeg.width(), 660);
  EXPECT_EQ(jpeg.height(), 660);
  EXPECT_TRUE(near(jpeg.pixel(655, 330), kBlue, 24));
  EXPECT_TRUE(near(jpeg.pixel(4, 330), kGreen, 24));
}

TEST_F(HeadlessSceneTest, AMissingImageLogsAndDrawsNothing) {
  auto missing = make<Image>(app->stage(), "images/test/none.png", 50, 50);
  missing->x = 160;
  missing->y = 200;
  const fs::path file = dir / "missing.png";
  ASSERT_TRUE(app->shot(file.string()));
  Shot shot(file);
  EXPECT_TRUE(near(shot.at(160, 200), kWhite));
}

}  // namespace
}  // namespace engine
