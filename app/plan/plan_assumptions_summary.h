#pragma once

#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// The plan's six constant market rates, as fractions per year.
struct PlanAssumptionsSummary {
  double inflation = 0;
  double capitalGrowth = 0;
  double dividendYield = 0;
  double cashInterest = 0;
  // Total return.
  double bondYield = 0;
  double bondInterestYield = 0;

  bool operator==(const PlanAssumptionsSummary&) const = default;
};

// Each rate from the plan's first constant generator of its kind, asked for today over one
// year; 0 when the plan has none (random and historical generators are never drawn from here).
PlanAssumptionsSummary summarizePlanAssumptions(const engine::FinancialPlan& plan);

}  // namespace kestrova::app
