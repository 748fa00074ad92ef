#pragma once
// Scene `game`: one game of either mode around the board, from the entry to the final banner,
// with the clock, the score, the pause menu and the tally handed over at the end.

#include <memory>
#include <string>

#include "engine/anim/motion.h"
#include "engine/anim/timer.h"
#include "engine/display/group.h"
#include "game/screen.h"
#include "game/rules/partida.h"
#include "game/scripts/engine_random.h"
#include "game/scripts/game_phase.h"

namespace engine {
class App;
class Random;
enum class WindowChange;
}

namespace quobs {

class GameBoard;
class GameEnd;
class GameFlash;
class GameHud;
class GameKeys;
class GamePause;
class GamePowerUps;

/// The game screen's layers, back to front. Layer 1, the flash, is the flash's own rectangle at
/// the very back. Layers 2, 9 and 10 are the slots of the power-ups in play: the bar slides with
/// the pause and the end, the other two wait out of view for the counter and the buy buttons.
struct GameLayers {
  std::shared_ptr<engine::Group> powerBar;    ///< 2. "powerups": the power-up bar, rests 25 above the bottom
  std::shared_ptr<engine::Group> board;       ///< 3. "board": the 36 pieces
  std::shared_ptr<engine::Group> topBar;      ///< 4. "top": budget, bonus, score, pause button
  std::shared_ptr<engine::Group> pauseMenu;   ///< 5. "pause menu": restart and main menu
  std::shared_ptr<engine::Group> endCurtain;  ///< 6. "end curtain": the white veil over the board at the end
  std::shared_ptr<engine::Group> banner;      ///< 7. "banner": the final banner
  std::shared_ptr<engine::Group> resume;      ///< 8. "resume layer": the resume button
  std::shared_ptr<engine::Group> quobs;       ///< 9. "counter": the currency counter, just above the top edge
  std::shared_ptr<engine::Group> buy;         ///< 10. "buy": the three buy buttons, each out of view to the left
};

/// The game screen. Each visit is a new game: loading it removes every other scene and deals a
/// fresh board in the mode of the context's `modo` (0 when unset), from the run's next play seed,
/// which it logs.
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

  /// The game being played (for tests and the benchmark).
  Partida& partida() { return *partida_; }
  /// The board on screen.
  GameBoard& board() { return *board_; }
  /// The flash layer.
  GameFlash& flash() { return *flash_; }

 private:
  void buildLayers();
  void startClock();
  void onClockTick();
  void onScore(const ScoreStep& step);
  void showBudgetStep(const BudgetStep& step);
  void endGame();
  void onPause();
  // The window lost its focus or was minimised: pause as the pause button would.
  void onWindowChange(engine::WindowChange change);
  void openStore();
  void onResume();
  void pauseTimers();
  void resumeTimers();
  engine::Motion powerBarTo(bool intoView) const;

  // The board's own generator, seeded per game, so a logged seed replays the game.
  engine::Random boardRandom_;
  EngineRandom random_{boardRandom_};
  std::unique_ptr<Partida> partida_;

  GameLayers layers_;
  std::unique_ptr<GameFlash> flash_;
  std::unique_ptr<GameBoard> board_;
  std::unique_ptr<GameHud> hud_;
  std::unique_ptr<GamePause> pause_;
  std::unique_ptr<GameEnd> end_;
  std::unique_ptr<GamePowerUps> powerUps_;
  std::unique_ptr<GameKeys> keys_;

  engine::TimerId clockStart_ = 0;
  engine::TimerId clock_ = 0;
  // Decides what takes touches and keys; every control and key asks it.
  GamePhases phases_;
};

}  // namespace quobs
