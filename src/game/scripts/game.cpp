#include "game/scripts/game.h"

#include <functional>

#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/physics/physics_world.h"
#include "game/gws.h"
#include "game/scene_names.h"
#include "game/scene_context.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/game_board.h"
#include "game/scripts/game_end.h"
#include "game/scripts/game_flash.h"
#include "game/scripts/game_hud.h"
#include "game/scripts/game_pause.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

constexpr double kClockMs = 1000;
constexpr double kClockDelayMs = 1000;
constexpr double kBoardWidth = 276;
// Where the power-up bar rests: centred this far above the bottom edge.
constexpr double kPowerBarRise = 25;
constexpr double kOutOfViewBelow = 60;

}  // namespace

int EngineRandom::range(int lo, int hi) { return random_.range(lo, hi); }

Game::Game(const ScreenServices& services) : Screen(services), random_(services.app.random()) {}

Game::~Game() = default;

void Game::load() {
  // Each visit is a new game, built from nothing.
  app().scenes().removeAll();
  app().physics().setPaused(false);

  PartidaConfig config;
  config.modo = context().modo.value_or(kModoVezOzu) == kModoVudOvir ? kModoVudOvir : kModoVezOzu;
  if (context().data && context().data->global) {
    const GlobalRow& global = *context().data->global;
    const Number budget = config.modo == kModoVudOvir ? global.movimiento : global.tiempo;
    config.budget = static_cast<int>(budget.value_or(0));
    config.premioCaja = static_cast<int>(global.premio_caja.value_or(0));
  }
  partida_ = std::make_unique<Partida>(config, random_);
}

std::shared_ptr<engine::Group> Game::layer(const char* id) {
  auto group = engine::Group::create(&view());
  group->id = id;
  return group;
}

void Game::create() {
  const double w = width();
  const std::string font = this->font();
  auto label = [this](const char* key) { return text("game", key); };
  FxSounds* sounds = &this->sounds();
  auto buttonSound = [sounds] { sounds->playButtonFX(); };

  // 1. Flash layer (made below, at the back). 2. Power-up bar slot, out of view below.
  powerBar_ = layer("powerups");
  powerBar_->y = kOutOfViewBelow;
  // 3. Board.
  boardLayer_ = layer("board");
  // 4. Top bar.
  topLayer_ = layer("top");
  // 5. Pause menu. 6. End curtain. 7. Final banner. 8. Resume button.
  menuLayer_ = layer("pause menu");
  curtainLayer_ = layer("end curtain");
  bannerLayer_ = layer("banner");
  resumeLayer_ = layer("resume layer");
  // 9. Currency counter slot, just above the top edge. 10. Buy buttons slot, out of view left.
  counterLayer_ = layer("quobs");
  counterLayer_->y = -kOutOfViewBelow;
  buyLayer_ = layer("buy");
  buyLayer_->x = -w;

  flash_ = std::make_unique<GameFlash>(app(), view(), partida_->tabla());

  GameBoardHooks hooks;
  hooks.onScore = [this](const ScoreStep& step) { onScore(step); };
  hooks.onEnded = [this] { endGame(); };
  board_ = std::make_unique<GameBoard>(app(), *boardLayer_, *partida_, *flash_, sounds, MrHatArt::make(font),
                                       std::move(hooks));
  board_->build();

  const Budget& budget = partida_->budget();
  hud_ = std::make_unique<GameHud>(app(), *topLayer_, font, budget.totalMoviments(),
                                   budget.showsBonus() ? budget.premioCaja() : 0, [this] { onPause(); },
                                   buttonSound);
  hud_->pauseButton().isBlock = true;

  const ImageRecord& exitIcon = gws(GwsRow::exit);
  GamePause::Actions actions;
  actions.restart = [this] { leaveTo(scene::kRemoveGame); };
  actions.mainmenu = [this] { leaveTo(scene::kMainmenu); };
  actions.resume = [this] { onResume(); };
  actions.sound = buttonSound;
  pause_ = std::make_unique<GamePause>(app(), *menuLayer_, *resumeLayer_, font, label("restart"), label("mainmenu"),
                                       exitIcon.path, exitIcon.width, exitIcon.height, std::move(actions));
  pause_->resumeButton().isBlock = true;

  end_ = std::make_unique<GameEnd>(app(), *curtainLayer_, *bannerLayer_, font, label("final"));
}

void Game::enter() {
  // 1. The power-up bar slides up into place.
  slidePowerBar(true);
  // 2. The top bar and its contents grow.
  hud_->enter();
  // 3. The pause and resume buttons take touches.
  hud_->pauseButton().isBlock = false;
  pause_->resumeButton().isBlock = false;
  // 4. Every piece falls; bombs start counting.
  board_->startAll();
  // 5. The clock, one second later, in "VEZ-OZU" only.
  if (partida_->modo() == kModoVezOzu) {
    clockStart_ = app().timers().performWithDelay(*this, kClockDelayMs, [this](const engine::TimerEvent&) {
      clockStart_ = 0;
      startClock();
    });
  }
  // 6. The stored bonus is used up by this game; the cache keeps what is left of it.
  database().setPremioCaja(0);
}

void Game::startClock() {
  clock_ = app().timers().performWithDelay(*this, kClockMs, [this](const engine::TimerEvent&) { onClockTick(); },
                                          partida_->budget().totalTiempo());
}

void Game::showBudgetStep(const BudgetStep& step) {
  if (step.bonusUsed) {
    if (context().data && context().data->global) context().data->global->premio_caja = step.premioCaja;
    hud_->showBonus(step.premioCaja);
  } else {
    hud_->showBudget(step.totalMoviments);
  }
}

void Game::onClockTick() {
  if (ending_) return;
  const BudgetStep step = partida_->clockTick();
  showBudgetStep(step);
  if (step.spent) {
    board_->pauseTimerBomb();
    endGame();
  }
}

void Game::onScore(const ScoreStep& step) {
  hud_->showScore(step.puntosPartida);
  if (step.move) showBudgetStep(*step.move);
}

void Game::endGame() {
  if (ending_) return;
  ending_ = true;
  partida_->endGame();
  // 1. The tally is handed over.
  context().TablaPartida = partida_->tablaPartida();
  // Neither pause nor resume acts any more, not even a press begun before the end.
  hud_->pauseButton().isBlock = true;
  pause_->resumeButton().isBlock = true;
  // 2. No piece takes touches and no bomb goes off. 3. No selection is left.
  board_->endGameHat();
  board_->clearMarks();
  if (clock_) app().timers().cancel(clock_);
  clock_ = 0;
  // 4. The curtain, the banner, the bars out of view.
  end_->show();
  hud_->slideOut();
  slidePowerBar(false);
  // 5. The banner stays about 1.4 seconds in all, then the record check.
  app().timers().performWithDelay(*this, 200, [this](const engine::TimerEvent&) {
    app().timers().performWithDelay(*this, 1000, [this](const engine::TimerEvent&) {
      engine::TweenParams fade;
      fade.time = 200;
      fade.alpha = 0.0;
      app().tweens().to(boardLayer_, fade);
      end_->leave([this] { app().scenes().gotoScene(scene::kPasarelaIntermediaRecord); });
    });
  });
}

void Game::pauseTimers() {
  // Also before the first tick: the rest of the first second waits for the resume.
  if (clockStart_) app().timers().pause(clockStart_);
  if (clock_) app().timers().pause(clock_);
  board_->pauseTimerBomb();
}

void Game::resumeTimers() {
  if (clockStart_) app().timers().resume(clockStart_);
  if (clock_) app().timers().resume(clock_);
  board_->resumeTimerBomb();
}

void Game::slidePowerBar(bool intoView) {
  const double h = height();
  app().tweens().cancelAll(*powerBar_);
  engine::TweenParams p;
  p.time = 200;
  // The bar's layer is placed so that its contents, built around y = 0, rest 25 above the bottom.
  p.y = intoView ? h - kPowerBarRise : h + kOutOfViewBelow;
  app().tweens().to(powerBar_, std::move(p));
}

void Game::onPause() {
  if (ending_) return;
  // 1. The resume button waits until the menu is in place, and the pause button until the game
  // is resumed; the clock and the bombs stop.
  pause_->resumeButton().isBlock = true;
  hud_->pauseButton().isBlock = true;
  pauseTimers();
  // 2. The resume button in, the bars out, the board out to the left.
  pause_->showResume();
  hud_->slideOut();
  slidePowerBar(false);
  app().tweens().cancelAll(*boardLayer_);
  engine::TweenParams out;
  out.time = 200;
  out.x = -2 * kBoardWidth;
  out.onComplete = [b = std::weak_ptr<engine::Group>(boardLayer_)] {
    if (auto board = b.lock()) board->isVisible = false;
  };
  app().tweens().to(boardLayer_, std::move(out));
  // 3. The menu in; then its entries and the resume button take touches.
  pause_->showMenu([this] {
    // A game that ended during the slide keeps its controls blocked.
    if (ending_) return;
    pause_->setEntriesActive(true);
    pause_->resumeButton().isBlock = false;
  });
}

void Game::onResume() {
  if (ending_) return;
  // 1. The pause button waits until the board is back; a second tap on resume does nothing.
  hud_->pauseButton().isBlock = true;
  pause_->resumeButton().isBlock = true;
  boardLayer_->isVisible = true;
  // 3. The resume button out, the bars back.
  pause_->hideResume();
  hud_->slideIn();
  slidePowerBar(true);
  // 4. The board back; then the clock and the bombs go on.
  app().tweens().cancelAll(*boardLayer_);
  engine::TweenParams back;
  back.time = 1000;
  back.easing = engine::easing::outBounce;
  back.x = 0.0;
  back.onComplete = [this] {
    resumeTimers();
    hud_->pauseButton().isBlock = false;
    pause_->setEntriesActive(false);
  };
  app().tweens().to(boardLayer_, std::move(back));
  // 5. The menu out.
  pause_->hideMenu();
}

void Game::leaveTo(const std::string& scene) { app().scenes().gotoScene(scene); }

void Game::exit() {
  // The game's rules end when it is left: clock, countdowns and fuses. Its tweens wait with the view.
  app().timers().cancelAll(*this);
  clockStart_ = clock_ = 0;
  board_->cancelAll();
}

}  // namespace quobs
