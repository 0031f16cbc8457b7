#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/runner/entity_handles.h"
#include "engine/runner/household_lifecycle.h"
#include "engine/state/income.h"

namespace kestrova::engine {

// The last year each of a set-up's incomes pays by its owner's life, under the set-up's number of
// the very income: every paid occurrence asks, and the table answers without comparing owner ids.
// Read only once built.
class IncomePayingYears {
 public:
  IncomePayingYears() = default;
  IncomePayingYears(const SetUpEntityHandles& handles, const std::vector<IncomePtr>& incomes,
                    const HouseholdLifecycle& lifecycle);

  // Whether `income`, numbered `handle`, pays in `year`, as the lifecycle's isOwnedIncomeActive
  // answers; none unless the table holds that very income under the handle.
  std::optional<bool> paysInYear(EntityHandle handle, const Income& income, int64_t year) const {
    if (handle >= entries_.size() || entries_[handle].income != &income) return std::nullopt;
    const std::optional<int64_t>& lastYear = entries_[handle].lastYear;
    return lastYear && year <= *lastYear;
  }

 private:
  struct Entry {
    const Income* income = nullptr;
    // None: the income never pays.
    std::optional<int64_t> lastYear;
  };
  std::vector<Entry> entries_;
};

}  // namespace kestrova::engine
