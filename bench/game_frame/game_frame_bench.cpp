// The game scene's heaviest frame: all 36 pieces falling, the hats of three removed groups flying
// and a flash fading, timed per frame (update: timers, tweens, physics, bodies; then the draw), to
// be read against the 33 ms budget of a frame at 30 per second. Every repetition starts a fresh
// program with the same seed and plays the same moves, so the same pieces are in flight on every
// run (the counters show them). Then every frame of five whole games from fixed seeds, a group
// touched each second, as percentiles (the tail is what a player feels), in wall time and in the
// thread's CPU time, with the slowest frames listed by game, frame and what happened in them (the
// sounds played, the caches' first uses, the context switches), so a frame the machine's load
// stretched (wall far above CPU, switches forced) is told apart from one the game made slow. Then the frames that should
// cost next to nothing: a board at rest and the pause menu at rest; and a touch sliding off a held
// piece and back on, which clears and re-runs markGroup and checkCombo with their highlights. Runs
// the real start-up headless at 640 x 1136 on the software renderer, with the resources beside the
// program, and a ranking of its own. With QUOBS_FRAME_DIGEST set, the whole games also print a
// digest of every frame's pixels, so two builds can be shown to draw the very same frames.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/audio/audio.h"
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

// A frame of the default 640 x 1136, or of w x h when given.
engine::AppOptions headless(std::uint64_t seed, int w = 0, int h = 0) {
  engine::AppOptions options;
  options.headless = true;
  if (w > 0) options.pixelWidth = w, options.pixelHeight = h;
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
  explicit Rig(std::uint64_t seed = 7, int w = 0, int h = 0) : app_(headless(seed, w, h)), startup_(benchSettings()) {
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

// What one thread has spent so far: CPU time and its context switches, voluntary (it waited: a
// disk sync, a lock) and forced (the machine gave its core to something else).
struct ThreadUse {
  double cpuMs = 0;
  long waited = 0, preempted = 0;
  static ThreadUse now() {
    ThreadUse u;
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    u.cpuMs = static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    u.waited = r.ru_nvcsw;
    u.preempted = r.ru_nivcsw;
    return u;
  }
};

// One timed frame of a whole game and what happened in it.
struct FrameRecord {
  int game = 0, frame = 0;
  double wallMs = 0, cpuMs = 0, drawMs = 0;  // drawMs: the wall time of the draw alone
  double afterPresentMs = 0;  // the work the frame left for after its present (a disk sync), apart
  long waited = 0, preempted = 0;
  bool touched = false, left = false;
  std::string sounds;  // the sounds played by the touch before it and by the frame
  engine::Renderer::Made made;  // what the caches made in it
};

// What a frame's record says happened, as one line's tail.
std::string happened(const FrameRecord& r) {
  std::string s;
  auto add = [&](const std::string& what) { s += (s.empty() ? "" : ", ") + what; };
  if (r.touched) add("touch");
  if (!r.sounds.empty()) add("sounds " + r.sounds);
  auto count = [&](std::uint64_t n, const char* what) {
    if (n) add(std::to_string(n) + " " + what);
  };
  count(r.made.images, "images decoded");
  count(r.made.texts, "texts rendered");
  count(r.made.tints, "tinted copies");
  count(r.made.masks, "masks");
  count(r.made.stretched, "stretched copies");
  if (r.left) add("left the scene");
  return s.empty() ? "-" : s;
}

void printFrames(const char* title, const std::vector<FrameRecord>& frames) {
  std::fprintf(stderr,
               "%s\n  game frame    wall ms (draw)    cpu ms  waits  preempted  after present ms  what happened\n",
               title);
  for (const FrameRecord& r : frames)
    std::fprintf(stderr, "  %4d %5d %10.3f (%6.3f) %8.3f %6ld %10ld %17.3f  %s\n", r.game, r.frame, r.wallMs, r.drawMs,
                 r.cpuMs, r.waited, r.preempted, r.afterPresentMs, happened(r).c_str());
}

// The n records with the most of key, most first.
template <class Key>
std::vector<FrameRecord> slowest(std::vector<FrameRecord> frames, std::size_t n, Key key) {
  n = std::min(n, frames.size());
  std::partial_sort(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(n), frames.end(),
                    [&](const FrameRecord& a, const FrameRecord& b) { return key(a) > key(b); });
  frames.resize(n);
  return frames;
}

// The names of the sounds played since the log held `before` plays. A full log drops its oldest
// as it takes more, so what is new there cannot be told (a game plays far fewer).
std::string playedSince(const engine::Audio& audio, std::size_t before) {
  const auto& plays = audio.plays();
  if (plays.size() == engine::Audio::kKeptPlays) return "(the log is full)";
  std::string names;
  for (std::size_t i = before; i < plays.size(); ++i) names += (names.empty() ? "" : " ") + plays[i].sound;
  return names;
}

engine::Renderer::Made madeSince(const engine::Renderer::Made& before, const engine::Renderer::Made& after) {
  return {after.images - before.images, after.texts - before.texts, after.tints - before.tints,
          after.masks - before.masks, after.stretched - before.stretched};
}

constexpr std::size_t kListedFrames = 12;

// FNV-1a over a frame's pixels, folded into a running digest.
std::uint64_t foldFrame(std::uint64_t digest, const std::vector<std::uint32_t>& pixels) {
  for (const std::uint32_t p : pixels) digest = (digest ^ p) * 1099511628211ull;
  return digest;
}

constexpr int kWholeGames = 5;
constexpr int kTouchEveryFrames = 30;
constexpr int kMostFramesAGame = 30 * 120;
// The screens after a game, timed for their first two seconds: what the leaving frame does not
// pay (a panel sliding in writes its texts as it shows) is paid there.
constexpr int kFramesAfterLeaving = 60;

// One frame as the main loop runs it, timed, with what happened in it; touch, when given, runs
// first as the frame's input (untimed, as before). What the frame leaves for after its present
// runs then, as the window's loop runs it, timed apart: the player sees the frame before it.
FrameRecord timedFrame(Rig& rig, int game, int frame, const std::function<bool()>& touch = {}) {
  engine::App& app = rig.app();
  FrameRecord record;
  record.game = game;
  record.frame = frame;
  const std::size_t playsBefore = app.audio().plays().size();
  const engine::Renderer::Made madeBefore = app.renderer()->made();
  const std::string scene = app.scenes().currentName();
  if (touch) record.touched = touch();
  const ThreadUse use0 = ThreadUse::now();
  const auto t0 = std::chrono::steady_clock::now();
  app.frame();
  const auto updated = std::chrono::steady_clock::now();
  app.draw();
  const auto t1 = std::chrono::steady_clock::now();
  const ThreadUse use1 = ThreadUse::now();
  app.runAfterPresent();
  record.afterPresentMs = seconds(std::chrono::steady_clock::now() - t1) * 1000;
  record.wallMs = seconds(t1 - t0) * 1000;
  record.drawMs = seconds(t1 - updated) * 1000;
  record.cpuMs = use1.cpuMs - use0.cpuMs;
  record.waited = use1.waited - use0.waited;
  record.preempted = use1.preempted - use0.preempted;
  record.sounds = playedSince(app.audio(), playsBefore);
  record.made = madeSince(madeBefore, app.renderer()->made());
  record.left = app.scenes().currentName() != scene;
  return record;
}

double worstOf(const std::vector<FrameRecord>& frames, double FrameRecord::*field) {
  double worst = 0;
  for (const FrameRecord& r : frames) worst = std::max(worst, r.*field);
  return worst;
}

// Every frame of five whole games, each from its own seed: a group picked by the seed's own
// generator is touched every second until the game leaves for its end. The frame that leaves is
// counted apart (leaving_ms, the slowest of the five): it stores the result, syncing the database
// to disk, and builds the next screen, which is no frame of play; so are the next screens' first
// two seconds (after_leaving_ms). The same in the thread's CPU time (the _cpu_ms counters), the
// slowest work done after a present (after_present_ms: the stores' disk syncs), and the slowest
// frames listed on stderr.
void BM_WholeGames(benchmark::State& state) {
  const bool digesting = std::getenv("QUOBS_FRAME_DIGEST") != nullptr;
  std::vector<double> ms, cpu;
  std::vector<FrameRecord> played, leavingFrames, afterLeaving;
  std::uint64_t digest = 1469598103934665603ull;
  for (auto _ : state) {
    ms.clear();
    cpu.clear();
    played.clear();
    leavingFrames.clear();
    afterLeaving.clear();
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
        auto touch = [&] {
          if (f % kTouchEveryFrames != 0) return false;
          const auto cells = groupsToTouch(game);
          if (cells.empty()) return false;
          const engine::DisplayObject& piece = game.board().at(cells[pick() % cells.size()])->group();
          rig->app().touches().dispatch(engine::TouchPhase::Began, piece.contentX(), piece.contentY());
          rig->app().touches().dispatch(engine::TouchPhase::Ended, piece.contentX(), piece.contentY());
          return true;
        };
        FrameRecord record = timedFrame(*rig, g, f, touch);
        total += record.wallMs;
        ++all;
        if (!record.left) {
          ms.push_back(record.wallMs);
          cpu.push_back(record.cpuMs);
          played.push_back(std::move(record));
        } else {
          leavingFrames.push_back(std::move(record));
        }
        if (digesting) {
          std::vector<std::uint32_t> pixels;
          int w = 0, h = 0;
          if (rig->app().readFrame(pixels, w, h)) digest = foldFrame(digest, pixels);
        }
      }
      const int left = leavingFrames.empty() ? 0 : leavingFrames.back().frame;
      for (int f = 1; f <= kFramesAfterLeaving; ++f) afterLeaving.push_back(timedFrame(*rig, g, left + f));
      state.PauseTiming();
      rig.reset();
      state.ResumeTiming();
    }
    state.SetIterationTime(total / 1000 / static_cast<double>(std::max<std::size_t>(1, all)));
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  auto at = [](const std::vector<double>& v, double q) {
    return v.empty() ? 0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  };
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["p50_ms"] = at(ms, 0.5);
  state.counters["p99_ms"] = at(ms, 0.99);
  state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
  state.counters["leaving_ms"] = worstOf(leavingFrames, &FrameRecord::wallMs);
  state.counters["p50_cpu_ms"] = at(cpu, 0.5);
  state.counters["p99_cpu_ms"] = at(cpu, 0.99);
  state.counters["worst_cpu_ms"] = cpu.empty() ? 0 : cpu.back();
  state.counters["leaving_cpu_ms"] = worstOf(leavingFrames, &FrameRecord::cpuMs);
  state.counters["after_leaving_ms"] = worstOf(afterLeaving, &FrameRecord::wallMs);
  state.counters["after_leaving_cpu_ms"] = worstOf(afterLeaving, &FrameRecord::cpuMs);
  std::vector<FrameRecord> every = played;
  every.insert(every.end(), leavingFrames.begin(), leavingFrames.end());
  every.insert(every.end(), afterLeaving.begin(), afterLeaving.end());
  state.counters["after_present_ms"] = worstOf(every, &FrameRecord::afterPresentMs);
  printFrames("The slowest frames of play, in wall time:",
              slowest(played, kListedFrames, [](const FrameRecord& r) { return r.wallMs; }));
  printFrames("The slowest frames of play, in the thread's CPU time:",
              slowest(played, kListedFrames, [](const FrameRecord& r) { return r.cpuMs; }));
  printFrames("The frames that left each game:", leavingFrames);
  printFrames("The slowest frames of the screens after, in wall time:",
              slowest(afterLeaving, kListedFrames, [](const FrameRecord& r) { return r.wallMs; }));
  printFrames("The slowest work after a present (the stores' disk syncs):",
              slowest(every, kWholeGames * 2, [](const FrameRecord& r) { return r.afterPresentMs; }));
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

// The same board in a 788 x 1400 window's frame (no picture at its own size), over its first 8 s
// at rest, before any bomb goes off: what a window left alone costs between two bombs.
void BM_RestingBoardAtAnOddScale(benchmark::State& state) {
  Rig rig(7, 788, 1400);
  rig.freshGame();
  rig.app().step(1000);
  // The first draw of the scene lays out its texts and draws everything: not the steady cost.
  rig.app().draw(engine::Redraw::Full);
  for (auto _ : state) runFrame(rig.app());
}
BENCHMARK(BM_RestingBoardAtAnOddScale)->Iterations(240)->Repetitions(3)->Unit(benchmark::kMicrosecond);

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
