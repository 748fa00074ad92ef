#include "game/scripts/game.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/input/window_events.h"
#include "engine/physics/physics_world.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/game_board.h"
#include "game/scripts/game_end.h"
#include "game/scripts/game_flash.h"
#include "game/scripts/game_hud.h"
#include "game/scripts/game_keys.h"
#include "game/scripts/game_pause.h"
#include "game/scripts/game_power_ups.h"
#include "game/scripts/pasarela_intermedia_record.h"

namespace quobs {

namespace {

using engine::call;
using engine::parallel;
using engine::sequence;
using engine::tween;

constexpr double kClockMs = 1000;
constexpr double kClockDelayMs = 1000;
constexpr double kBoardWidth = 276;
// Where the power-up bar rests: centred this far above the bottom edge.
constexpr double kPowerBarRise = 25;
constexpr double kOutOfViewBelow = 60;
// The in-game store brings the counter down to the resume button's height.
constexpr double kStoreCounterY = 35;
// The banner shows this long before it leaves for the record check.
constexpr double kBannerMs = 1200;

}  // namespace

Game::Game(const ScreenServices& services) : Screen(services) {}

Game::~Game() = default;

void Game::load() {
  // Each visit is a new game, built from nothing.
  app().scenes().removeAll();
  app().physics().setPaused(false);

  PartidaConfig config;
  config.modo = context().modo.value_or(kModoVezOzu) == kModoVudOvir ? kModoVudOvir : kModoVezOzu;
  // The cached row: the bonus a game left before a restart is only there.
  const GlobalRow& global = database().cachedGlobal();
  const Number budget = config.modo == kModoVudOvir ? global.movimiento : global.tiempo;
  config.budget = static_cast<int>(budget.value_or(0));
  config.premioCaja = static_cast<int>(global.premio_caja.value_or(0));
  const std::uint64_t seed = app().playSeeds().next();
  boardRandom_.reseed(seed);
  engine::logLine("game: board seed " + std::to_string(seed) + " (--seed " + std::to_string(seed) +
                  " deals this board as a run's first game)");
  partida_ = std::make_unique<Partida>(config, random_);
}

void Game::buildLayers() {
  auto layer = [this](const char* id) {
    auto group = engine::Group::create(&view());
    group->id = id;
    return group;
  };
  layers_.powerBar = layer("powerups");
  layers_.powerBar->y = height() + kOutOfViewBelow;
  layers_.board = layer("board");
  layers_.topBar = layer("top");
  layers_.pauseMenu = layer("pause menu");
  layers_.endCurtain = layer("end curtain");
  layers_.banner = layer("banner");
  layers_.resume = layer("resume layer");
  layers_.quobs = layer("counter");
  layers_.quobs->y = -kOutOfViewBelow;
  layers_.buy = layer("buy");
}

void Game::create() {
  auto label = [this](const char* key) { return text("game", key); };
  auto buttonSound = [&sounds = sounds()] { sounds.playButtonFX(); };

  buildLayers();
  // The flash goes behind every layer.
  flash_ = std::make_unique<GameFlash>(app(), view(), partida_->tabla());

  GameBoardHooks hooks;
  hooks.onScore = [this](const ScoreStep& step) { onScore(step); };
  hooks.onEnded = [this] { endGame(); };
  hooks.armed = [this] { return powerUps_ ? powerUps_->armed() : Armed::none; };
  hooks.disarm = [this](Armed armed) {
    if (powerUps_) powerUps_->disarm(armed);
  };
  hooks.atomizeUsed = [this] {
    if (powerUps_) powerUps_->atomizeUsed();
  };
  hooks.cloneTouched = [this](HatKind kind) {
    if (powerUps_) powerUps_->cloneTouched(kind);
  };
  board_ = std::make_unique<GameBoard>(app(), *layers_.board, *partida_, *flash_, &sounds(), MrHatArt::make(font()),
                                       std::move(hooks));
  board_->build();

  const Budget& budget = partida_->budget();
  hud_ = std::make_unique<GameHud>(
      app(), *layers_.topBar, font(), budget.totalMoviments(), budget.showsBonus() ? budget.premioCaja() : 0,
      [this] { onPause(); }, buttonSound, [this] { return phases_.reach().inPlay; });

  const ImageRecord& exitIcon = gws(GwsRow::exit);
  GamePause::Actions actions;
  actions.restart = [this] { leaveTo(scene::kRemoveGame); };
  actions.mainmenu = [this] { leaveTo(scene::kMainmenu); };
  actions.resume = [this] { onResume(); };
  actions.sound = buttonSound;
  actions.entriesInReach = [this] { return phases_.reach().pauseMenu; };
  actions.resumeInReach = [this] { return phases_.reach().resume; };
  pause_ = std::make_unique<GamePause>(app(), *layers_.pauseMenu, *layers_.resume, font(), label("restart"),
                                       label("mainmenu"), exitIcon.path, exitIcon.width, exitIcon.height,
                                       std::move(actions));

  end_ = std::make_unique<GameEnd>(app(), *layers_.endCurtain, *layers_.banner, font(), label("final"));

  GamePowerUpsServices powerServices{app(),
                                     *this,
                                     sounds(),
                                     database(),
                                     services().catalogue,
                                     [this](const char* section, const char* key) { return text(section, key); },
                                     font(),
                                     width(),
                                     height()};
  powerUps_ = std::make_unique<GamePowerUps>(
      powerServices, GamePowerUpsLayers{*layers_.powerBar, *layers_.quobs, *layers_.buy, view()}, *partida_, *board_,
      [this] { openStore(); });

  GameKeyTargets keyTargets;
  keyTargets.inPlay = [this] { return phases_.reach().inPlay; };
  keyTargets.pauseButton = [this] { return &hud_->pauseImage(); };
  keyTargets.resumeButton = [this]() -> engine::DisplayObject* {
    return phases_.phase() == GamePhase::ending ? nullptr : &pause_->resumeObject();
  };
  keyTargets.powerButton = [this](int slot) { return powerUps_->buttonObject(slot); };
  keys_ = std::make_unique<GameKeys>(app(), *this, *layers_.board, std::move(keyTargets));
  app().window().add(*this, [this](engine::WindowChange change) { onWindowChange(change); });
}

void Game::onWindowChange(engine::WindowChange change) {
  if (change != engine::WindowChange::focusLost && change != engine::WindowChange::minimised) return;
  // Only a game in play: during the entry, the pause, the store and the end it stays as it is.
  if (!phases_.reach().inPlay) return;
  sounds().playButtonFX();
  onPause();
}

void Game::enter() {
  // The power-up bar slides up into place while the top bar and its contents grow.
  animate(powerBarTo(true));
  hud_->enter();
  // The game is in play at once: the pause button and the keys do not wait for the fall.
  phases_.moveTo(GamePhase::playing);
  phases_.settle(GamePhase::playing);
  // Every piece falls; bombs start counting.
  board_->startAll();
  // The clock starts a second later, in "VEZ-OZU" only.
  if (partida_->modo() == kModoVezOzu) {
    clockStart_ = app().timers().performWithDelay(*this, kClockDelayMs, [this](const engine::TimerEvent&) {
      clockStart_ = 0;
      startClock();
    });
  }
  // The stored bonus is used up by this game; the cache keeps what is left of it.
  database().setPremioCaja(0);
}

void Game::startClock() {
  clock_ = app().timers().performWithDelay(
      *this, kClockMs, [this](const engine::TimerEvent&) { onClockTick(); }, partida_->budget().totalTiempo());
}

void Game::showBudgetStep(const BudgetStep& step) {
  if (step.bonusUsed) {
    database().setCachedPremioCaja(step.premioCaja);
    hud_->showBonus(step.premioCaja);
  } else {
    hud_->showBudget(step.totalMoviments);
  }
}

void Game::onClockTick() {
  if (phases_.phase() == GamePhase::ending) return;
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
  // Neither pause nor resume acts from here on, not even a press begun before the end.
  if (!phases_.moveTo(GamePhase::ending)) return;
  partida_->endGame();
  // The tally is handed over, and stored with the record check as soon as this frame shows (its
  // disk sync holds back no frame), so closing the game from here on loses nothing of it: the
  // exit runs that work first. The record check's screen stores it itself if it is still held.
  context().TablaPartida = partida_->tablaPartida();
  app().afterPresent([&context = context(), &db = database(), &ranking = ranking()] {
    checkFinishedGame(context, db, ranking);
  });
  // No piece takes touches, no bomb goes off, no selection is left.
  board_->endGameHat();
  board_->clearMarks();
  powerUps_->endGame();
  if (clock_) app().timers().cancel(clock_);
  clock_ = 0;
  // The curtain and the banner in and the bars out; the banner shows about 1.4 seconds in all,
  // then it and the board go and the record check takes the tally on. The banner's way out is one
  // motion with its way in, so it follows the slide-in rather than cutting it short.
  leaveTo(scene::kPasarelaIntermediaRecord,
          parallel({end_->show(), hud_->slideOut(), powerBarTo(false),
                    sequence({engine::wait(kBannerMs),
                              parallel({tween(layers_.board, {.time = 200, .alpha = 0.0}), end_->leave()})})}));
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

engine::Motion Game::powerBarTo(bool intoView) const {
  // The bar's layer is placed so that its contents, built around y = 0, rest 25 above the bottom.
  return tween(layers_.powerBar, {.time = 200, .y = intoView ? height() - kPowerBarRise : height() + kOutOfViewBelow});
}

void Game::onPause() {
  // Nothing takes touches until the menu is in place; the clock and the bombs stop.
  if (!phases_.moveTo(GamePhase::paused)) return;
  pauseTimers();
  // The resume button in, the bars out, the board out to the left and hidden.
  animate(pause_->resumeIn());
  animate(hud_->slideOut());
  animate(powerBarTo(false));
  animate(sequence({tween(layers_.board, {.time = 200, .x = -2 * kBoardWidth}), call([this] { board_->setShown(false); })}));
  // The menu in; then its entries and the resume button take touches, unless the game ended
  // during the slide.
  animate(sequence({pause_->menuIn(), call([this] { phases_.settle(GamePhase::paused); })}));
}

void Game::openStore() {
  // Nothing takes touches until the store is in place; the clock and the bombs stop.
  if (!phases_.moveTo(GamePhase::inStore)) return;
  pauseTimers();
  // The buy buttons show the stocks as stored.
  powerUps_->prepareStore();
  // The counter comes down to the resume button's height.
  animate(tween(layers_.quobs, {.time = 500, .easing = engine::easing::outBounce, .y = kStoreCounterY}));
  // The bars out, the board out to the right and hidden.
  animate(hud_->slideOut());
  animate(powerBarTo(false));
  animate(sequence({tween(layers_.board, {.time = 200, .x = 2 * kBoardWidth}), call([this] { board_->setShown(false); })}));
  // The buy buttons in from the left, and the resume button, which then takes touches.
  animate(powerUps_->buyButtonsIn());
  animate(sequence({pause_->resumeIn(), call([this] { phases_.settle(GamePhase::inStore); })}));
}

void Game::onResume() {
  const bool leavingStore = phases_.phase() == GamePhase::inStore;
  // Nothing takes touches until the board is back; a second tap on resume does nothing.
  if (!phases_.moveTo(GamePhase::playing)) return;
  if (leavingStore) {
    // Leaving the store: the buttons take the stocks bought there, the tabs close, the store's
    // parts go back out of view.
    powerUps_->closeStore();
    animate(tween(layers_.quobs, {.time = 200, .y = -kOutOfViewBelow}));
    animate(powerUps_->buyButtonsOut());
  }
  board_->setShown(true);
  // The resume button and the menu out, the bars back.
  animate(pause_->resumeOut());
  animate(hud_->slideIn());
  animate(powerBarTo(true));
  animate(pause_->menuOut());
  // The board back; then the clock and the bombs go on, unless the game ended meanwhile.
  animate(sequence({tween(layers_.board, {.time = 1000, .easing = engine::easing::outBounce, .x = 0.0}), call([this] {
                      if (phases_.settle(GamePhase::playing)) resumeTimers();
                    })}));
}

}  // namespace quobs
