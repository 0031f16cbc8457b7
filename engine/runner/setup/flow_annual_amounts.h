#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/flow_entity.h"

namespace kestrova::engine {

// The annual amounts in force in each year of the plan of the plan's own incomes (those of its
// Social Security benefits too), expenses and fixed-amount automatic investments that grow or
// follow inflation, worked out once per set-up and read by every run, on any thread. Those that
// follow inflation are worked out only when the plan's assumptions are pure, and serve only the
// runs that ask the plan's own assumptions; the set-up still knows the others, for the runs to
// keep what they work out.
class FlowAnnualAmounts {
 public:
  // One flow or rule of the plan whose amount changes from year to year.
  struct Amounts {
    bool followsInflation = false;
    // The plan's years, from firstYear on, and their amounts where the set-up worked them out.
    int64_t firstYear = 0;
    int64_t yearCount = 0;
    std::vector<double> byYear;
    // Where a run keeps the amounts it works out for this one: one place for each of the set-up's.
    size_t slot = 0;

    // The amount in `year` that the set-up worked out; none for a year outside the plan's, or
    // for one that follows inflation when the run does not ask the plan's own assumptions.
    const double* preparedIn(int64_t year, bool runAsksThePlansAssumptions) const {
      if (followsInflation && !runAsksThePlansAssumptions) return nullptr;
      const int64_t index = year - firstYear;
      if (index < 0 || index >= static_cast<int64_t>(byYear.size())) return nullptr;
      return &byYear[static_cast<size_t>(index)];
    }
  };

  FlowAnnualAmounts() = default;
  static FlowAnnualAmounts prepare(const FinancialPlan& plan, const std::vector<IncomePtr>& effectiveIncomes);

  // What the set-up knows of `flow`; none for a flow that is not the plan's or does not change.
  const Amounts* find(const FlowEntity& flow) const { return findIn(byFlow_, &flow); }
  // The same for one of the plan's fixed-amount automatic investments.
  const Amounts* find(const FixedAmountAutoInvestment& rule) const { return findIn(byRule_, &rule); }
  // How many places a run needs for the amounts it works out.
  size_t slotCount() const { return slotCount_; }

 private:
  // A small map of pointers is searched element by element: flows and rules keep a map each, so
  // that neither lengthens the other's search.
  template <typename Source>
  using AmountsBy = std::unordered_map<const Source*, Amounts>;

  template <typename Source>
  static const Amounts* findIn(const AmountsBy<Source>& bySource, const Source* source) {
    const auto found = bySource.find(source);
    return found != bySource.end() ? &found->second : nullptr;
  }

  // By the flow and rule objects of the set-up's plan, which every run's events carry.
  AmountsBy<FlowEntity> byFlow_;
  AmountsBy<FixedAmountAutoInvestment> byRule_;
  size_t slotCount_ = 0;
};

}  // namespace kestrova::engine
