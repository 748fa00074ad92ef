// The game scene's heaviest frame: all 36 pieces falling, the hats of a removed group flying and
// a flash fading. Update (timers, tweens, physics, bodies) and drawing are timed apart, each per
// frame, to be read against the 33 ms budget of a frame at 30 per second. Also a touch sliding
// off a held piece and back on, which clears and re-runs markGroup and checkCombo with their
// highlights. Runs the real start-up headless, with the resources beside the program.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/app.h"
#include "engine/app/body_links.h"
#include "engine/input/touch.h"
#include "engine/scene/scene_manager.h"
#include "game/rules/board_geometry.h"
#include "game/scripts/game.h"
#include "game/scripts/game_board.h"
#include "game/scripts/game_flash.h"
#include "game/settings.h"
#include "game/startup.h"

namespace {

constexpr int kTimedFrames = 8;

engine::AppOptions headless() {
  engine::AppOptions options;
  options.headless = true;
  char pattern[] = "/tmp/quobs-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  options.documentsDir = dir ? dir : "/tmp";
  options.seed = 7;
  return options;
}

// The program as it runs, past its splash, ready to enter a game.
class Rig {
 public:
  Rig() : app_(headless()), startup_(quobs::Settings{}) {
    app_.start([this](engine::App& app) { startup_.run(app); });
    app_.step(1500);
  }
  ~Rig() { std::filesystem::remove_all(app_.options().documentsDir); }

  engine::App& app() { return app_; }

  // A fresh game whose pieces have landed.
  quobs::Game& freshGame() {
    app_.scenes().gotoScene("remove_game");
    app_.scenes().apply();
    auto* game = dynamic_cast<quobs::Game*>(app_.scenes().find("game"));
    if (!game) std::abort();
    app_.step(800);
    return *game;
  }

  // The cell whose release removes the most pieces.
  static quobs::Cell largestGroup(quobs::Game& game) {
    quobs::Partida& partida = game.partida();
    quobs::Cell best{1, 1};
    std::size_t most = 0;
    for (int i = 1; i <= quobs::kBoardSize; ++i) {
      for (int j = 1; j <= quobs::kBoardSize; ++j) {
        const std::size_t n = partida.select({i, j}, quobs::Armed::none).size();
        partida.deselect();
        if (n > most) most = n, best = {i, j};
      }
    }
    return best;
  }

  // The heaviest frame: three groups removed 700 ms apart (each lands before the next is
  // touched; the hats of all three still fly), a flash, and every piece falling anew.
  quobs::Game& heavyFrame() {
    quobs::Game& game = freshGame();
    for (int removal = 0; removal < 3; ++removal) {
      if (removal > 0) app_.step(700);
      const quobs::Cell cell = largestGroup(game);
      const engine::DisplayObject& piece = game.board().at(cell)->group();
      const double x = piece.contentX(), y = piece.contentY();
      app_.touches().dispatch(engine::TouchPhase::Began, x, y);
      app_.touches().dispatch(engine::TouchPhase::Ended, x, y);
    }
    game.flash().flashCombo();
    for (const auto& [id, hat] : game.board().pieces()) {
      hat->group().y = quobs::kNewPieceY;
      hat->fallTo(hat->destinationY(), {});
    }
    return game;
  }

 private:
  engine::App app_;
  quobs::Startup startup_;
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What a staged frame holds, so a reading can be checked: flying hats and falling pieces.
void countScene(benchmark::State& state, Rig& rig, quobs::Game& game) {
  state.counters["flying_hats"] = static_cast<double>(rig.app().bodies().size());
  state.counters["pieces"] = static_cast<double>(game.board().pieces().size());
}

void BM_HeaviestFrameUpdate(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    countScene(state, rig, rig.heavyFrame());
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kTimedFrames; ++f) rig.app().frame();
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - t0) / kTimedFrames);
  }
}
BENCHMARK(BM_HeaviestFrameUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HeaviestFrameDraw(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    countScene(state, rig, rig.heavyFrame());
    // The first draw of a new scene also lays out its texts once; that is not the steady cost.
    rig.app().draw();
    double total = 0;
    for (int f = 0; f < kTimedFrames; ++f) {
      rig.app().frame();
      const auto t0 = std::chrono::steady_clock::now();
      rig.app().draw();
      total += seconds(std::chrono::steady_clock::now() - t0);
    }
    state.SetIterationTime(total / kTimedFrames);
  }
}
BENCHMARK(BM_HeaviestFrameDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

// For comparison: a landed board at rest, nothing flying, no flash.
void BM_RestingBoardDraw(benchmark::State& state) {
  Rig rig;
  rig.freshGame();
  rig.app().step(1000);
  for (auto _ : state) rig.app().draw();
}
BENCHMARK(BM_RestingBoardDraw)->Unit(benchmark::kMicrosecond);

// One slide off the held piece and back on: clearMarks with every un-highlight, then
// markGroup and checkCombo with every highlight.
void BM_TouchMoveOffAndBackOn(benchmark::State& state) {
  Rig rig;
  quobs::Game& game = rig.freshGame();
  const quobs::Cell cell = Rig::largestGroup(game);
  const engine::DisplayObject& piece = game.board().at(cell)->group();
  const double x = piece.contentX(), y = piece.contentY();
  engine::TouchDispatcher& touches = rig.app().touches();
  touches.dispatch(engine::TouchPhase::Began, x, y);
  for (auto _ : state) {
    touches.dispatch(engine::TouchPhase::Moved, x + 100, y + 100);
    touches.dispatch(engine::TouchPhase::Moved, x, y);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TouchMoveOffAndBackOn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
