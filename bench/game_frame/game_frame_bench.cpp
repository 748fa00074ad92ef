// The game scene's heaviest frame: all 36 pieces falling, the hats of three removed groups flying
// and a flash fading, timed per frame (update: timers, tweens, physics, bodies; then the draw), to
// be read against the 33 ms budget of a frame at 30 per second. Every repetition starts a fresh
// program with the same seed and plays the same moves, so the same pieces are in flight on every
// run (the counters show them). Then every frame of five whole games from fixed seeds, a group
// touched each second, as percentiles (the tail is what a player feels). Then the frames that should
// cost next to nothing: a board at rest and the pause menu at rest; and a touch sliding off a held
// piece and back on, which clears and re-runs markGroup and checkCombo with their highlights. Runs
// the real start-up headless at 640 x 1136 on the software renderer, with the resources beside the
// program, and a ranking of its own. With QUOBS_FRAME_DIGEST set, the whole games also print a
// digest of every frame's pixels, so two builds can be shown to draw the very same frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/body_links.h"
#include "engine/display/renderer.h"
#include "engine/display/stage.h"
#include "engine/input/touch.h"
#include "engine/net/http_client.h"
#include "engine/scene/scene_manager.h"
#include "game/rules/board_geometry.h"
#include "game/scripts/game.h"
#include "game/scripts/game_board.h"
#include "game/scripts/game_flash.h"
#include "game/settings.h"
#include "game/startup.h"

namespace {

constexpr int kTimedFrames = 8;

engine::AppOptions headless(std::uint64_t seed) {
  engine::AppOptions options;
  options.headless = true;
  char pattern[] = "/tmp/quobs-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  options.documentsDir = dir ? dir : "/tmp";
  options.seed = seed;
  return options;
}

// The ranking the measured program talks to: answered in process at once, so no frame shares the
// machine with a ranking's disk work and no request leaves for an address the benchmark did not start.
constexpr const char* kBenchRanking = "bench://ranking";

quobs::Settings benchSettings() {
  quobs::Settings settings;
  settings.serviceUrl = settings.listingUrl = kBenchRanking;
  return settings;
}

// The program as it runs, past its splash, ready to enter a game.
class Rig {
 public:
  explicit Rig(std::uint64_t seed = 7) : app_(headless(seed)), startup_(benchSettings()) {
    app_.http().serve(kBenchRanking, [](const engine::HttpRequest&) {
      engine::HttpResponse answer;
      answer.status = 200;
      answer.body = R"({"success":true,"records":[]})";
      return answer;
    });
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

  // A tap on the centre of the object with accessibility id.
  void tap(const std::string& id) {
    const engine::DisplayObject* o = find(app_.stage(), id);
    if (!o) std::abort();
    app_.touches().dispatch(engine::TouchPhase::Began, o->contentX(), o->contentY());
    app_.touches().dispatch(engine::TouchPhase::Ended, o->contentX(), o->contentY());
  }

 private:
  static const engine::DisplayObject* find(const engine::DisplayObject& from, const std::string& id) {
    for (const auto& c : from.children()) {
      if (c->id == id) return c.get();
      if (const auto* d = find(*c, id)) return d;
    }
    return nullptr;
  }
  engine::App app_;
  quobs::Startup startup_;
};

// A frame as the main loop runs it: update, then draw what changed.
void runFrame(engine::App& app) {
  app.frame();
  app.draw();
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What a staged frame holds, so a reading can be checked: flying hats and falling pieces.
void countScene(benchmark::State& state, Rig& rig, quobs::Game& game) {
  state.counters["flying_hats"] = static_cast<double>(rig.app().bodies().size());
  state.counters["pieces"] = static_cast<double>(game.board().pieces().size());
}

// Update and draw of the heaviest frames, each repetition from a fresh start.
void heaviestFrame(benchmark::State& state, engine::Redraw redraw) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    quobs::Game& game = rig->heavyFrame();
    countScene(state, *rig, game);
    // The first draw of a new scene also lays out its texts once; that is not the steady cost.
    rig->app().draw(engine::Redraw::Full);
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kTimedFrames; ++f) {
      rig->app().frame();
      rig->app().draw(redraw);
    }
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - t0) / kTimedFrames);
    rig.reset();
    state.ResumeTiming();
  }
}

void BM_HeaviestFrame(benchmark::State& state) { heaviestFrame(state, engine::Redraw::Changed); }
BENCHMARK(BM_HeaviestFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

// The same frames drawn whole every time, as before drawing followed what changed.
void BM_HeaviestFrameFullRedraw(benchmark::State& state) { heaviestFrame(state, engine::Redraw::Full); }
BENCHMARK(BM_HeaviestFrameFullRedraw)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

// The cells whose release removes a group now (two or more pieces, landed).
std::vector<quobs::Cell> groupsToTouch(quobs::Game& game) {
  std::vector<quobs::Cell> cells;
  quobs::Partida& partida = game.partida();
  for (int i = 1; i <= quobs::kBoardSize; ++i)
    for (int j = 1; j <= quobs::kBoardSize; ++j) {
      if (!game.board().at({i, j})) continue;
      if (partida.select({i, j}, quobs::Armed::none).size() >= 2) cells.push_back({i, j});
      partida.deselect();
    }
  return cells;
}

// FNV-1a over a frame's pixels, folded into a running digest.
std::uint64_t foldFrame(std::uint64_t digest, const std::vector<std::uint32_t>& pixels) {
  for (const std::uint32_t p : pixels) digest = (digest ^ p) * 1099511628211ull;
  return digest;
}

constexpr int kWholeGames = 5;
constexpr int kTouchEveryFrames = 30;
constexpr int kMostFramesAGame = 30 * 120;

// Every frame of five whole games, each from its own seed: a group picked by the seed's own
// generator is touched every second until the game leaves for its end. The frame that leaves is
// counted apart (leaving_ms, the slowest of the five): it stores the result, syncing the database
// to disk, and builds the next screen, which is no frame of play.
void BM_WholeGames(benchmark::State& state) {
  const bool digesting = std::getenv("QUOBS_FRAME_DIGEST") != nullptr;
  std::vector<double> ms;
  double leaving = 0;
  std::uint64_t digest = 1469598103934665603ull;
  for (auto _ : state) {
    ms.clear();
    leaving = 0;
    double total = 0;
    std::size_t all = 0;
    for (int g = 1; g <= kWholeGames; ++g) {
      state.PauseTiming();
      auto rig = std::make_unique<Rig>(static_cast<std::uint64_t>(g));
      quobs::Game& game = rig->freshGame();
      std::mt19937 pick(static_cast<unsigned>(g));
      rig->app().draw(engine::Redraw::Full);
      state.ResumeTiming();
      for (int f = 0; f < kMostFramesAGame && rig->app().scenes().currentName() == "game"; ++f) {
        if (f % kTouchEveryFrames == 0) {
          const auto cells = groupsToTouch(game);
          if (!cells.empty()) {
            const engine::DisplayObject& piece = game.board().at(cells[pick() % cells.size()])->group();
            rig->app().touches().dispatch(engine::TouchPhase::Began, piece.contentX(), piece.contentY());
            rig->app().touches().dispatch(engine::TouchPhase::Ended, piece.contentX(), piece.contentY());
          }
        }
        const auto t0 = std::chrono::steady_clock::now();
        runFrame(rig->app());
        const double frameMs = seconds(std::chrono::steady_clock::now() - t0) * 1000;
        total += frameMs;
        ++all;
        if (rig->app().scenes().currentName() == "game") ms.push_back(frameMs);
        else leaving = std::max(leaving, frameMs);
        if (digesting) {
          std::vector<std::uint32_t> pixels;
          int w = 0, h = 0;
          if (rig->app().readFrame(pixels, w, h)) digest = foldFrame(digest, pixels);
        }
      }
      state.PauseTiming();
      rig.reset();
      state.ResumeTiming();
    }
    state.SetIterationTime(total / 1000 / static_cast<double>(std::max<std::size_t>(1, all)));
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms.empty() ? 0 : ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
  state.counters["leaving_ms"] = leaving;
  if (digesting) std::fprintf(stderr, "frame digest %016llx\n", static_cast<unsigned long long>(digest));
}
BENCHMARK(BM_WholeGames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// Frames timed of a board at rest: 20 s of the game's 60, so every run times the same frames (the
// bombs' fuses and countdowns go on), well before the game ends and nothing is left to draw.
constexpr int kRestingFrames = 600;

// A landed board at rest, nothing flying, no flash: update and draw of one frame.
void BM_RestingBoard(benchmark::State& state) {
  Rig rig;
  rig.freshGame();
  rig.app().step(1000);
  for (auto _ : state) runFrame(rig.app());
}
BENCHMARK(BM_RestingBoard)->Iterations(kRestingFrames)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// The pause menu once it has come to rest over the board.
void BM_PauseMenuAtRest(benchmark::State& state) {
  Rig rig;
  rig.freshGame();
  rig.app().step(1000);
  rig.tap("pause");
  rig.app().step(2000);
  for (auto _ : state) runFrame(rig.app());
}
BENCHMARK(BM_PauseMenuAtRest)->Unit(benchmark::kMicrosecond);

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
