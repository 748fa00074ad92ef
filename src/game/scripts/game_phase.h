#pragma once
// The game screen's phases and what each puts in reach of touches and keys. The screen moves the
// phase; its buttons, keys and window events only ask.

namespace quobs {

/// Where a game is, in the order a game usually meets them.
enum class GamePhase {
  entering,  ///< built, before the entry starts
  playing,   ///< the board in play (or coming back to it from the pause or the store)
  paused,    ///< the pause menu
  inStore,   ///< the in-game power-up store
  ending,    ///< the game is over: the banner, then the record check
};

/// What takes touches and keys.
struct GameReach {
  /// The pause button, the board's and power-ups' keys, and the pause when the window loses focus.
  bool inPlay = false;
  /// The resume button (it leaves the pause menu and the store).
  bool resume = false;
  /// The pause menu's entries, restart and main menu.
  bool pauseMenu = false;

  bool operator==(const GameReach&) const = default;
};

/// What phase puts in reach; a phase not yet settled (its slides still run) puts nothing.
GameReach reachOf(GamePhase phase, bool settled);

/// The phase of one game: the one place that changes it.
class GamePhases {
 public:
  GamePhase phase() const { return phase_; }
  bool settled() const { return settled_; }
  /// What the phase puts in reach now.
  GameReach reach() const { return reachOf(phase_, settled_); }

  /// Moves to next, not yet settled. Returns false, moving nowhere, once the game is ending.
  bool moveTo(GamePhase next);
  /// The slides into phase are done: settles it when it is still the phase. Returns whether it
  /// did (false when the game moved on meanwhile, for instance ended).
  bool settle(GamePhase phase);

 private:
  GamePhase phase_ = GamePhase::entering;
  bool settled_ = false;
};

}  // namespace quobs
