#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/runner/setup/household_lifecycle.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/state/income.h"
#include "engine/tax/taxable_flow.h"

namespace kestrova::engine {

// What a set-up works out once for each of its incomes, under its number of the very income:
// every paid occurrence asks whether the income pays and reports its facts for tax, and the table
// answers without comparing owner ids or reading the income's type. Read only once built.
class SetUpIncomes {
 public:
  struct Entry {
    const Income* income = nullptr;
    // The last year the income pays by its owner's life; none: it never pays.
    std::optional<int64_t> lastYear;
    // The flow of a paid occurrence, but for its amount; its views look into the income.
    TaxableFlow flow;

    // As the lifecycle's isOwnedIncomeActive answers for the income's owner.
    bool paysIn(int64_t year) const { return lastYear && year <= *lastYear; }
  };

  SetUpIncomes() = default;
  SetUpIncomes(const EntityHandles& handles, const std::vector<IncomePtr>& incomes,
               const HouseholdLifecycle& lifecycle);

  // The entry of `income`, numbered `handle`; null unless the table holds that very income under
  // the handle.
  const Entry* find(EntityHandle handle, const Income& income) const {
    return handle < entries_.size() && entries_[handle].income == &income ? &entries_[handle] : nullptr;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace kestrova::engine
