#include "game/scripts/game_phase.h"

namespace quobs {

GameReach reachOf(GamePhase phase, bool settled) {
  GameReach reach;
  if (!settled) return reach;
  switch (phase) {
    case GamePhase::playing:
      reach.inPlay = true;
      break;
    case GamePhase::paused:
      reach.resume = true;
      reach.pauseMenu = true;
      break;
    case GamePhase::inStore:
      reach.resume = true;
      break;
    case GamePhase::entering:
    case GamePhase::ending:
      break;
  }
  return reach;
}

bool GamePhases::moveTo(GamePhase next) {
  if (phase_ == GamePhase::ending) return false;
  phase_ = next;
  settled_ = false;
  return true;
}

bool GamePhases::settle(GamePhase phase) {
  if (phase_ != phase) return false;
  settled_ = true;
  return true;
}

}  // namespace quobs
