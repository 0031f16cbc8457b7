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
    return findIn(byFlow_, &flow, year, runAsksThePlansAssumptions);
  }
  // The same for one of the plan's fixed-amount automatic investments. Their amounts change only
  // with inflation: a run that asks other assumptions is told so without a look-up.
  const double* find(const FixedAmountAutoInvestment& rule, int64_t year, bool runAsksThePlansAssumptions) const {
    return runAsksThePlansAssumptions ? findIn(byRule_, &rule, year, true) : nullptr;
  }

 private:
  struct Amounts {
    bool followsInflation = false;
    int64_t firstYear = 0;
    std::vector<double> byYear;
  };
  // A small map of pointers is searched element by element: flows and rules keep a map each, so
  // that neither lengthens the other's search.
  template <typename Source>
  using AmountsBy = std::unordered_map<const Source*, Amounts>;

  template <typename Source>
  static const double* findIn(const AmountsBy<Source>& bySource, const Source* source, int64_t year,
                              bool runAsksThePlansAssumptions) {
    const auto found = bySource.find(source);
    if (found == bySource.end()) return nullptr;
    const Amounts& amounts = found->second;
    if (amounts.followsInflation && !runAsksThePlansAssumptions) return nullptr;
    const int64_t index = year - amounts.firstYear;
    if (index < 0 || index >= static_cast<int64_t>(amounts.byYear.size())) return nullptr;
    return &amounts.byYear[static_cast<size_t>(index)];
  }

  // By the flow and rule objects of the set-up's plan, which every run's events carry.
  AmountsBy<FlowEntity> byFlow_;
  AmountsBy<FixedAmountAutoInvestment> byRule_;
};

}  // namespace kestrova::engine
