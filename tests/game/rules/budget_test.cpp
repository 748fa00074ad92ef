// The budget: bonus units first, then the budget, and an end for every game.

#include <gtest/gtest.h>

#include "game/rules/budget.h"

namespace quobs {
namespace {

struct BudgetCase {
  int budget;
  int bonus;
  int stepsToEnd;
};

class BudgetSpend : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(BudgetSpend, EndsAfterBudgetPlusBonusSteps) {
  const BudgetCase& c = GetParam();
  Budget budget(c.budget, c.bonus);
  EXPECT_EQ(budget.totalTiempo(), c.stepsToEnd);
  EXPECT_EQ(budget.showsBonus(), c.bonus > 0);
  int steps = 0;
  BudgetStep step;
  do {
    step = budget.spendOne();
    ++steps;
  } while (!step.spent && steps < 1000);
  EXPECT_EQ(steps, c.stepsToEnd);
  EXPECT_EQ(step.totalMoviments, 0);
  EXPECT_EQ(step.premioCaja, 0);
  // Spent stays spent and never goes below 0.
  EXPECT_TRUE(budget.spendOne().spent);
  EXPECT_EQ(budget.totalMoviments(), 0);
}

INSTANTIATE_TEST_SUITE_P(Budgets, BudgetSpend,
                         ::testing::Values(BudgetCase{60, 5, 65}, BudgetCase{20, 0, 20},
                                           // A missing or zero budget still ends the game.
                                           BudgetCase{0, 0, 1}, BudgetCase{0, 3, 4},
                                           BudgetCase{3, -2, 3}));

}  // namespace
}  // namespace quobs
