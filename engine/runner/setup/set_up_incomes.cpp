#include "engine/runner/setup/set_up_incomes.h"

namespace kestrova::engine {

SetUpIncomes::SetUpIncomes(const EntityHandles& handles, const std::vector<IncomePtr>& incomes,
                           const HouseholdLifecycle& lifecycle)
    : entries_(handles.size()) {
  for (const IncomePtr& income : incomes) {
    // An income whose id another income numbered first is known by its own address too; the
    // table holds the last of them, and the others are worked out as they are paid.
    if (const std::optional<EntityHandle> handle = handles.findEntity(income.get())) {
      entries_[*handle] = {.income = income.get(),
                           .lastYear = lifecycle.lastYearOwnedIncomePays(income->ownerId),
                           .flow = TaxableFlow::ofIncome(*income, 0)};
    }
  }
}

}  // namespace kestrova::engine
