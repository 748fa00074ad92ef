// One frame of a scene like the game board with its surroundings: a few hundred display objects
// (groups of shapes, texts, sprites), tweens and timers running. Update and draw are measured apart.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/anim/timer.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/display/image_sheet.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/input/frame_listeners.h"

namespace {

using namespace engine;

class BoardScene : public Scene {
 public:
  explicit BoardScene(App& app) : app_(app) {}
  void create() override {
    auto bg = make<Rect>(view(), 160, 284, 320, 568);
    bg->setFillColor(0.95f, 0.95f, 0.9f);
    auto sheet = ImageSheet::uniform("images/smoke.png", 16, 16, 8, 128, 16);
    // 36 pieces of 6 layers each, as the board builds them: 216 objects plus their groups.
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) {
        auto piece = Group::create(&view());
        piece->x = 46 * i - 20 + 22;
        piece->y = 46 * j - 20 + 146;
        make<Circle>(*piece, 0, 0, 20)->setFillColor(1, 1, 1);
        make<Circle>(*piece, 0, 0, 17)->setFillColor(0.3f, 0.8f, 0.4f);
        make<RoundedRect>(*piece, 0, -8, 26, 12, 5)->setFillColor(0.1f, 0.1f, 0.1f);
        make<Rect>(*piece, 0, -2, 30, 3)->setFillColor(0.2f, 0.2f, 0.2f);
        make<Text>(*piece, std::to_string(i * j), 0, 3, "DejaVu Sans", 15);
        auto smoke = make<Sprite>(*piece, sheet, Sequence{.start = 1, .count = 8, .timeMs = 500});
        smoke->play();
        pieces.push_back(piece);
      }
    for (int k = 0; k < 40; ++k) {
      auto l = make<Line>(view(), 10, 10 + k * 14, 310, 10 + k * 14);
      l->setStrokeWidth(1);
      l->alpha = 0.2;
    }
    make<Text>(view(), "12345 QUOBS", 160, 40, "DejaVu Sans:bold", 24);
  }
  void enter() override {
    // Endless bobbing of every piece and a clock timer: the per-frame work of a running game.
    for (auto& p : pieces) bob(p, 1);
    app_.timers().performWithDelay(*this, 1000, [](const TimerEvent&) {}, 0);
    app_.frames().add(*this, [](double) {});
  }
  void bob(const std::shared_ptr<Group>& p, int dir) {
    TweenParams t;
    t.time = 700;
    t.easing = easing::outBounce;
    t.y = p->y + 4 * dir;
    t.onComplete = [this, p, dir] { bob(p, -dir); };
    app_.tweens().to(p, t);
  }
  std::vector<std::shared_ptr<Group>> pieces;

 private:
  App& app_;
};

std::unique_ptr<App> makeApp() {
  AppOptions o;
  o.headless = true;
  const auto dir = std::filesystem::temp_directory_path() / "bench_engine_frame";
  o.documentsDir = (dir / "docs").string();
  o.resourceDir = (dir / "res").string();
  std::filesystem::create_directories(o.resourceDir + "/images");
  // The sprites' sheet: eight frames of translucent grey at the 2x variant the display picks.
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 256, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(sheet, nullptr, 0x80808080);
  IMG_SavePNG(sheet, (o.resourceDir + "/images/smoke@2x.png").c_str());
  SDL_FreeSurface(sheet);
  auto app = std::make_unique<App>(o);
  App* raw = app.get();
  app->registerScene("board", [raw] { return std::make_unique<BoardScene>(*raw); });
  app->start([](App& a) { a.scenes().gotoScene("board"); });
  app->step(100);
  return app;
}

int countObjects(const DisplayObject& o) {
  int n = 1;
  for (const auto& c : o.children()) n += countObjects(*c);
  return n;
}

void BM_FrameUpdate(benchmark::State& state) {
  auto app = makeApp();
  for (auto _ : state) app->frame();
  state.counters["objects"] = countObjects(app->stage());
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_FrameDraw(benchmark::State& state) {
  auto app = makeApp();
  app->draw();  // first draw makes the text textures
  for (auto _ : state) app->draw();
  state.counters["objects"] = countObjects(app->stage());
}
BENCHMARK(BM_FrameDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
