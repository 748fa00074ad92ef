// Drawing only what changed gives the same pixels as drawing everything: a real game (falling
// pieces, removals with their flying hats, the flash, the pause menu sliding in and out) is drawn
// frame by frame by the app, which paints only the changed regions, and by a second renderer that
// paints the whole frame each time.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/body_links.h"
#include "engine/core/clock.h"
#include "engine/display/renderer.h"
#include "engine/display/stage.h"
#include "engine/input/touch.h"
#include "game/rules/board_geometry.h"
#include "game/scripts/game.h"
#include "game/scripts/game_board.h"
#include "game/scripts/game_flash.h"
#include "game/settings.h"
#include "game/startup.h"
#include "support/unique_test_dir.h"

namespace quobs {
namespace {

// A software renderer of its own that draws the app's stage whole: with the game's own fast paths
// into its surface, or (sdlOnly) with SDL's drawing alone, as frames were drawn before them.
class FullRedraw {
 public:
  FullRedraw(engine::App& app, int w, int h, bool sdlOnly = false) : app_(app) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    std::function<SDL_Surface*()> canvas;
    if (!sdlOnly) canvas = [this] { return surface_; };
    renderer_ = std::make_unique<engine::Renderer>(sdl_, app.assets(), canvas);
  }
  ~FullRedraw() {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  std::vector<std::uint32_t> frame() {
    renderer_->drawStage(app_.stage(), engine::letterboxFor(app_.content(), surface_->w, surface_->h),
                         engine::Redraw::Full);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(surface_->w * surface_->h));
    SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), surface_->w * 4);
    return px;
  }

 private:
  engine::App& app_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<engine::Renderer> renderer_;
};

class DamageDrawing : public ::testing::Test {
 protected:
  // A frame of w x h pixels, or the default size when 0.
  explicit DamageDrawing(int w = 0, int h = 0)
      : dir_(test_support::uniqueTestDir("quobs_damage")), startup_(std::make_unique<Startup>(Settings{})) {
    std::filesystem::remove_all(dir_);
    engine::AppOptions options;
    options.headless = true;
    if (w > 0) {
      options.pixelWidth = w;
      options.pixelHeight = h;
    }
    options.documentsDir = dir_.string();
    options.resourceDir = QUOBS_RESOURCE_DIR;
    options.seed = 7;
    app_ = std::make_unique<engine::App>(options);
    app_->start([this](engine::App& app) { startup_->run(app); });
  }
  ~DamageDrawing() override {
    // The game's start-up must go before the app it runs on (its alert overlay lets go of the keys).
    full_.reset();
    startup_.reset();
    app_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Runs frames one by one, comparing each frame the app drew by regions with a whole redraw.
  void compareFrames(int count, const std::string& what) {
    for (int f = 0; f < count; ++f) {
      app_->frame();
      std::vector<std::uint32_t> drawn;
      int w = 0, h = 0;
      ASSERT_TRUE(app_->readFrame(drawn, w, h));
      if (!full_) full_ = std::make_unique<FullRedraw>(*app_, w, h);
      const std::vector<std::uint32_t> whole = full_->frame();
      ASSERT_EQ(drawn.size(), whole.size());
      std::size_t differing = 0, first = 0;
      for (std::size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != whole[i] && differing++ == 0) first = i;
      ASSERT_EQ(differing, 0u) << what << ", frame " << f << ": first at x " << first % w << " y " << first / w
                               << ": " << std::hex << drawn[first] << " instead of " << whole[first];
      const auto& regions = app_->renderer()->paintedRegions();
      for (const auto& r : regions) largestRegion_ = std::max(largestRegion_, r.area());
      if (regions.empty()) ++unchanged_;
      else if (!(regions.size() == 1 && regions[0] == engine::PixelRect{0, 0, w, h})) ++partial_;
    }
  }

  engine::DisplayObject* find(const engine::DisplayObject& from, const std::string& id) {
    for (const auto& c : from.children()) {
      if (c->id == id) return c.get();
      if (auto* d = find(*c, id)) return d;
    }
    return nullptr;
  }

  // Objects turned off the quarter turns, anywhere in the tree.
  int turnedObjects(const engine::DisplayObject& from) {
    int n = 0;
    for (const auto& c : from.children()) {
      if (std::abs(std::remainder(c->rotation, 90.0)) > 1) ++n;
      n += turnedObjects(*c);
    }
    return n;
  }

  // A fresh game of the default mode, entered through its bounce scene as a restart does.
  Game* startGame() {
    app_->step(1500);
    app_->scenes().gotoScene("remove_game");
    app_->scenes().apply();
    return dynamic_cast<Game*>(app_->scenes().find("game"));
  }

  // The first piece of the board's largest group (so its hats fly and the most falls in).
  const engine::DisplayObject& largestGroupPiece(Game& game) {
    Partida& partida = game.partida();
    Cell best{1, 1};
    std::size_t most = 0;
    for (int i = 1; i <= kBoardSize; ++i)
      for (int j = 1; j <= kBoardSize; ++j) {
        const std::size_t n = partida.select({i, j}, Armed::none).size();
        partida.deselect();
        if (n > most) most = n, best = {i, j};
      }
    return game.board().at(best)->group();
  }

  void touch(engine::TouchPhase phase, const engine::DisplayObject& o) {
    app_->touches().dispatch(phase, o.contentX(), o.contentY());
  }

  void tap(const std::string& id) {
    engine::DisplayObject* o = find(app_->stage(), id);
    ASSERT_NE(o, nullptr) << id;
    touch(engine::TouchPhase::Began, *o);
    touch(engine::TouchPhase::Ended, *o);
  }

  std::filesystem::path dir_;
  std::unique_ptr<Startup> startup_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<FullRedraw> full_;
  int unchanged_ = 0, partial_ = 0;  // frames drawn not at all, and in part
  long largestRegion_ = 0;           // in pixels, of any region painted
};

// A window whose size is no whole multiple of the pictures' own: every picture is a scaled copy.
class DamageDrawingAtAnOddScale : public DamageDrawing {
 protected:
  DamageDrawingAtAnOddScale() : DamageDrawing(788, 1400) {}
};

TEST_F(DamageDrawingAtAnOddScale, TheRestingBoardRedrawsOnlyAroundTheFusesAndEqualsAWholeRedraw) {
  Game* game = startGame();
  ASSERT_NE(game, nullptr);
  app_->step(3000);
  compareFrames(1, "the board come to rest");
  largestRegion_ = 0;
  // Over a second and more: each fuse's region comes back every third frame and is copied, until
  // a countdown under it shows the next number.
  compareFrames(45, "the resting board, its fuses turning");
  EXPECT_GT(partial_, 0);
  EXPECT_GT(app_->renderer()->regionsCopied(), 0u);
  // A fuse's region holds the fuse and what lies under it (two fuses a row apart may share one),
  // not the column of pieces whose scaled pictures overlap one another (6.6 % of the frame, when
  // each one drawn whole pulled in the next).
  EXPECT_LT(largestRegion_, 788L * 1400 * 3 / 100);
}

TEST_F(DamageDrawing, EveryFrameOfARealGameEqualsAWholeRedraw) {
  Game* game = startGame();
  ASSERT_NE(game, nullptr);
  compareFrames(30, "pieces falling in");
  for (int removal = 0; removal < 3; ++removal) {
    // The largest group goes, its hats fly, the rest falls and the refill drops in.
    const engine::DisplayObject& piece = largestGroupPiece(*game);
    touch(engine::TouchPhase::Began, piece);
    compareFrames(3, "a group held");
    touch(engine::TouchPhase::Ended, piece);
    compareFrames(20, "removal " + std::to_string(removal));
  }
  game->flash().flashCombo();
  compareFrames(20, "the flash");
  tap("pause");
  compareFrames(30, "the pause menu coming in");
  compareFrames(5, "the pause menu at rest");
  tap("resume");
  compareFrames(20, "the pause menu going");
  // The comparison saw the cases it is about.
  EXPECT_GT(partial_, 0);
  EXPECT_GT(unchanged_, 0);
}

// The rotations of every object in the tree, in tree order.
void rotationsUnder(const engine::DisplayObject& from, std::vector<double>& out) {
  for (const auto& c : from.children()) {
    out.push_back(c->rotation);
    rotationsUnder(*c, out);
  }
}

TEST_F(DamageDrawing, ThePauseMenuAtRestHasNothingToRunOrDrawAndTheFusesTurnAgainAfter) {
  Game* game = startGame();
  ASSERT_NE(game, nullptr);
  app_->step(3000);
  auto rotations = [this] {
    std::vector<double> r;
    rotationsUnder(app_->stage(), r);
    return r;
  };
  auto fusesTurn = [&] {
    const std::vector<double> before = rotations();
    app_->frame();
    return rotations() != before;
  };
  // The board holds bombs whose fuses turn every frame.
  ASSERT_TRUE(fusesTurn());
  tap("pause");
  app_->step(2000);
  app_->draw();
  for (int f = 0; f < 10; ++f) {
    // No timer falls due by the next frame, so the window's loop may sleep.
    EXPECT_GT(app_->timers().nextDueMs(), app_->timers().nowMs() + engine::GameClock::kFrameMs) << "frame " << f;
    app_->frame();
    EXPECT_FALSE(app_->draw()) << "frame " << f;
  }
  tap("resume");
  app_->step(1500);
  EXPECT_TRUE(fusesTurn());
}

TEST_F(DamageDrawing, AFlashFrameIsWithinOneStepOfSdlsOwnDrawing) {
  Game* game = startGame();
  ASSERT_NE(game, nullptr);
  app_->step(1000);
  game->flash().flashCombo();
  app_->step(200);  // halfway through the fade
  int w = 0, h = 0;
  std::vector<std::uint32_t> drawn;
  ASSERT_TRUE(app_->readFrame(drawn, w, h));
  const std::vector<std::uint32_t> reference = FullRedraw(*app_, w, h, true).frame();
  int worst = 0;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] == reference[i]) continue;
    ++changed;
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(static_cast<int>((drawn[i] >> shift) & 0xff) -
                                       static_cast<int>((reference[i] >> shift) & 0xff)));
  }
  EXPECT_LE(worst, 1) << changed << " pixels differ";
  // The flash covers the frame: the comparison is of a frame the game's own fill drew.
  engine::DisplayObject* flash = find(app_->stage(), "flash");
  ASSERT_NE(flash, nullptr);
  EXPECT_GT(flash->alpha, 0.2);
}

TEST_F(DamageDrawing, AFrameOfTurnedTintedFlyingHatsIsCloseToSdlsOwnDrawing) {
  Game* game = startGame();
  ASSERT_NE(game, nullptr);
  app_->step(1000);
  // Three groups go, 200 ms apart: their hats fly, turning, while the rest falls in.
  for (int removal = 0; removal < 3; ++removal) {
    const engine::DisplayObject& piece = largestGroupPiece(*game);
    touch(engine::TouchPhase::Began, piece);
    touch(engine::TouchPhase::Ended, piece);
    app_->step(200);
  }
  int w = 0, h = 0;
  std::vector<std::uint32_t> drawn;
  ASSERT_TRUE(app_->readFrame(drawn, w, h));
  const std::vector<std::uint32_t> reference = FullRedraw(*app_, w, h, true).frame();
  // Our copy places and samples as SDL's triangles do; where a pixel centre lies on an edge the
  // two may still take a neighbouring source pixel. At most 0.1 % of the pixels may differ by more
  // than one step in a channel (the blends' rounding).
  std::size_t apart = 0, changed = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] == reference[i]) continue;
    ++changed;
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((drawn[i] >> shift) & 0xff) - static_cast<int>((reference[i] >> shift) & 0xff)) > 1) {
        ++apart;
        break;
      }
  }
  EXPECT_LE(apart, drawn.size() / 1000) << changed << " pixels differ at all";
  // The frame holds what the comparison is about: hats in flight, turned off the pixel grid.
  EXPECT_GT(app_->bodies().size(), 5u);
  EXPECT_GT(turnedObjects(app_->stage()), 5);
}

}  // namespace
}  // namespace quobs
