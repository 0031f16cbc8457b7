#pragma once

#include <cstddef>

#include "engine/state/income_type.h"

namespace kestrova::engine {

// A paid expense kept as the figures a summary reads, by a run that makes no entity for it.
struct PeriodExpenseFigure {
  // Its place among the period's derived entities: just before the one at this index.
  size_t before = 0;
  ExpenseType type = ExpenseType::livingExpense;
  double value = 0;
};

}  // namespace kestrova::engine
