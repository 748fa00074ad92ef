#pragma once
// The tally of one game, changed during play and handed over whole at its end: the record
// check and the achievement evaluation read it after the game.

namespace quobs {

/// One game's tally, with the initial values a new game starts from.
struct TablaPartida {
  /// The score; never below 0.
  int puntosPartida = 0;
  /// Combos removed in a row; only a plain group removal sets it back to 0.
  int numberCombos = 0;
  /// The current selection contains a 2 by 2 square (set by every selection check).
  bool isCombo = false;
  /// `numberCombos` has reached 10.
  bool isTenCombos = false;
  /// A plain group (not a combo) of 10 or more was removed.
  bool isTenQuobs = false;
  /// A plain group (not a combo) of 15 or more was removed.
  bool isFiftyQuobs = false;
  /// A group or combo of 30 or more was removed.
  bool isTreintaQuobs = false;
  /// A group or combo of all 36 pieces was removed.
  bool isTreintaiseisQuobs = false;
  /// Bombs set off by touch.
  int numberBombs = 0;
  /// Bombs defused by landing in the bottom row (not those of the desactive power-up).
  int bombsDesactive = 0;
  /// Bombs now on the board.
  int numeroTotalDeBombasGame = 0;
  /// The most bombs on the board at once.
  static constexpr int BOMBASPORGAME = 3;
  /// Touches on pieces are ignored (during the red flashes).
  bool isBlock = false;
  /// An atomize was spent in this game.
  bool used_atomize = false;
  /// A mixed or a desactive was spent in this game.
  bool used_mixed = false;
  /// A clone was spent in this game.
  bool used_clone = false;
};

}  // namespace quobs
