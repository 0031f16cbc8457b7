#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "engine/state/flow_entity.h"

namespace kestrova::engine {

class FinancialPlanRunner;

// The annual amounts in force in each year of the plan of the plan's own incomes, expenses and
// fixed-amount automatic investments that grow or follow inflation, worked out once per set-up
// and read by every run, on any thread. Those that follow inflation are kept only when the plan's
// assumptions are pure, and serve only the runs that ask the plan's own assumptions.
class FlowAnnualAmounts {
 public:
  FlowAnnualAmounts() = default;
  static FlowAnnualAmounts prepare(const FinancialPlanRunner& setup);

  // The annual amount of `flow` in `year`; none for a flow or year not prepared, or for a flow
  // that follows inflation when the run does not ask the plan's own assumptions.
  const double* find(const FlowEntity& flow, int64_t year, bool runAsksThePlansAssumptions) const {
    return findFor(&flow, year, runAsksThePlansAssumptions);
  }
  // The same for one of the plan's fixed-amount automatic investments.
  const double* find(const FixedAmountAutoInvestment& rule, int64_t year, bool runAsksThePlansAssumptions) const {
    return findFor(&rule, year, runAsksThePlansAssumptions);
  }

 private:
  struct Amounts {
    bool followsInflation = false;
    int64_t firstYear = 0;
    std::vector<double> byYear;
  };

  const double* findFor(const void* source, int64_t year, bool runAsksThePlansAssumptions) const {
    const auto found = bySource_.find(source);
    if (found == bySource_.end()) return nullptr;
    const Amounts& amounts = found->second;
    if (amounts.followsInflation && !runAsksThePlansAssumptions) return nullptr;
    const int64_t index = year - amounts.firstYear;
    if (index < 0 || index >= static_cast<int64_t>(amounts.byYear.size())) return nullptr;
    return &amounts.byYear[static_cast<size_t>(index)];
  }

  // By the flow and rule objects of the set-up's plan, which every run's events carry.
  std::unordered_map<const void*, Amounts> bySource_;
};

}  // namespace kestrova::engine
