#pragma once
// Scene `game`: one game of either mode around the board, from the entry to the final banner,
// with the clock, the score, the pause menu and the tally handed over at the end.

#include <memory>
#include <string>

#include "engine/anim/timer.h"
#include "engine/display/group.h"
#include "game/screen.h"
#include "game/rules/partida.h"
#include "game/rules/random_source.h"

namespace engine {
class App;
class Random;
}

namespace quobs {

class GameBoard;
class GameEnd;
class GameFlash;
class GameHud;
class GamePause;

/// The rules' random source over the app's one seeded generator.
class EngineRandom final : public RandomSource {
 public:
  explicit EngineRandom(engine::Random& random) : random_(random) {}
  /// See RandomSource::range.
  int range(int lo, int hi) override;

 private:
  engine::Random& random_;
};

/// The game screen. Each visit is a new game: loading it removes every other scene and deals a
/// fresh board in the mode of the context's `modo` (0 when unset).
class Game : public Screen {
 public:
  /// A game over services.
  explicit Game(const ScreenServices& services);
  ~Game() override;

  /// Removes the other scenes and deals the board of a new game in the context's mode.
  void load() override;
  /// Builds the layers, the 36 pieces above the screen and the controls.
  void create() override;
  /// The entry: bars in, pieces falling, the clock after a second, the stored bonus set to 0.
  void enter() override;
  /// Cancels the clock, every piece's timers and every tween of the screen.
  void exit() override;

  /// The game being played (for tests and the benchmark).
  Partida& partida() { return *partida_; }
  /// The board on screen.
  GameBoard& board() { return *board_; }
  /// The flash layer.
  GameFlash& flash() { return *flash_; }

 private:
  void startClock();
  void onClockTick();
  void onScore(const ScoreStep& step);
  void showBudgetStep(const BudgetStep& step);
  void endGame();
  void onPause();
  void onResume();
  void pauseTimers();
  void resumeTimers();
  void slidePowerBar(bool intoView);
  void leaveTo(const std::string& scene);
  std::shared_ptr<engine::Group> layer(const char* id);

  EngineRandom random_;
  std::unique_ptr<Partida> partida_;

  // Layers, back to front (the flash layer is the flash's own rectangle, at the very back).
  std::shared_ptr<engine::Group> powerBar_;
  std::shared_ptr<engine::Group> boardLayer_;
  std::shared_ptr<engine::Group> topLayer_;
  std::shared_ptr<engine::Group> menuLayer_;
  std::shared_ptr<engine::Group> curtainLayer_;
  std::shared_ptr<engine::Group> bannerLayer_;
  std::shared_ptr<engine::Group> resumeLayer_;
  std::shared_ptr<engine::Group> counterLayer_;
  std::shared_ptr<engine::Group> buyLayer_;

  std::unique_ptr<GameFlash> flash_;
  std::unique_ptr<GameBoard> board_;
  std::unique_ptr<GameHud> hud_;
  std::unique_ptr<GamePause> pause_;
  std::unique_ptr<GameEnd> end_;

  engine::TimerId clockStart_ = 0;
  engine::TimerId clock_ = 0;
  bool ending_ = false;
};

}  // namespace quobs
