/*
 * Counts a game's units down, bonus before budget, and reports the state after each step.
 */
#include "game/rules/budget.h"

#include <algorithm>

namespace quobs {

// Members initialise in declaration order, so totalTiempo_ must stay declared after the two
// clamped values it adds.
Budget::Budget(int budget, int premioCaja)
    : totalMoviments_(std::max(budget, 1)),
      premioCaja_(std::max(premioCaja, 0)),
      totalTiempo_(totalMoviments_ + premioCaja_),
      showsBonus_(premioCaja_ > 0) {}

BudgetStep Budget::spendOne() {
  BudgetStep step;
  if (premioCaja_ > 0) {
    --premioCaja_;
    step.bonusUsed = true;
    step.bonusFinished = premioCaja_ == 0;
  } else if (totalMoviments_ > 0) {
    --totalMoviments_;
  }
  step.premioCaja = premioCaja_;
  step.totalMoviments = totalMoviments_;
  // With budget 1 and bonus 1, the first call reports bonusFinished and the second spent.
  step.spent = !step.bonusUsed && totalMoviments_ <= 0;
  return step;
}

}  // namespace quobs
