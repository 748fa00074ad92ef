#pragma once
// A game's budget: seconds in "VEZ-OZU", moves in "VUD-OVIR", with the gift-box bonus spent
// first.

namespace quobs {

/// The result of spending one unit (a clock second or a move).
struct BudgetStep {
  /// A bonus unit was spent (the budget left did not change).
  bool bonusUsed = false;
  /// The bonus left after the step; the caller writes it back to the cached `premio_caja`.
  int premioCaja = 0;
  /// The bonus reached 0 on this step: the bonus label shrinks away.
  bool bonusFinished = false;
  /// The budget left after the step, `totalMoviments`.
  int totalMoviments = 0;
  /// The budget is used up: the game ends.
  bool spent = false;
};

/// The budget left and the bonus of one game.
class Budget {
 public:
  /// A budget of `budget` units (`tiempo` or `movimiento` of the cached global row) and
  /// premioCaja bonus units. A budget below 1 counts as 1, so every game has an end.
  Budget(int budget, int premioCaja);

  /// `totalMoviments`, the budget left.
  int totalMoviments() const { return totalMoviments_; }
  /// The bonus left.
  int premioCaja() const { return premioCaja_; }
  /// `totalTiempo`: clock ticks in a whole time game, the budget plus the bonus at the start.
  int totalTiempo() const { return totalTiempo_; }
  /// Whether the game shows a bonus label (a bonus above 0 at the start).
  bool showsBonus() const { return showsBonus_; }

  /// Spends one unit: a bonus unit while any is left, else one of the budget. After the
  /// budget is spent it stays at 0 or below and keeps reporting `spent`.
  BudgetStep spendOne();

 private:
  int totalMoviments_;
  int premioCaja_;
  int totalTiempo_;
  bool showsBonus_;
};

}  // namespace quobs
