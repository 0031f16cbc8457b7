#include "engine/runner/income_paying_years.h"

namespace kestrova::engine {

IncomePayingYears::IncomePayingYears(const SetUpEntityHandles& handles, const std::vector<IncomePtr>& incomes,
                                     const HouseholdLifecycle& lifecycle)
    : entries_(handles.size()) {
  for (const IncomePtr& income : incomes) {
    // An income whose id another income numbered first is known by its own address too; the
    // table holds the last of them, and the others are asked of the lifecycle.
    if (const std::optional<EntityHandle> handle = handles.findEntity(income.get())) {
      entries_[*handle] = {income.get(), lifecycle.lastYearOwnedIncomePays(income->ownerId)};
    }
  }
}

}  // namespace kestrova::engine
