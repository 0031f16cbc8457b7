#pragma once

#include <cstddef>

#include "engine/state/income_type.h"

namespace kestrova::engine {

// The paid expenses and incomes kept as the figures a summary reads, by a run that makes no entity
// for them. `before` is a figure's place among the period's derived entities: just before the one
// at that index.
struct PeriodExpenseFigure {
  size_t before = 0;
  ExpenseType type = ExpenseType::livingExpense;
  double value = 0;
};

struct PeriodIncomeFigure {
  size_t before = 0;
  IncomeType type = IncomeType::salary;
  double value = 0;
  // Whether the income's source is a required minimum distribution, or a Roth conversion.
  bool requiredMinimumDistribution = false;
  bool rothConversion = false;
};

}  // namespace kestrova::engine
