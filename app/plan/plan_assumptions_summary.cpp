/*
 * Reads a plan's six market rates by asking its stored constant generators for one year's value
 * each. One clock reading serves the six lookups, and each lookup scans the plan's generators in
 * list order, so that order decides between two constant generators of the same kind.
 */
#include "app/plan/plan_assumptions_summary.h"

#include "engine/plan/financial_assumption_generator.h"

namespace kestrova::app {

namespace {

double readAnnualRate(const engine::FinancialPlan& plan, engine::AssumptionKind kind, const engine::DateTime& now) {
  for (const auto& generator : plan.assumptionGenerators) {
    const auto* stored = dynamic_cast<engine::JsonAssumptionGenerator*>(generator.get());
    if (!stored || stored->assumptionType() != kind || stored->generatorType() != "constant") continue;
    try {
      const engine::FinancialAssumption value = generator->generate(now, engine::TimeSpan::year());
      // A value that is no annual growth rate, like one that throws, does not end the search: a
      // later generator of the same kind can still give the rate.
      if (value.isAnnualGrowthRate()) return value.annualRate;
    } catch (const engine::ArgumentError&) {
      // A rate its kind forbids gives no rate.
    }
  }
  return 0;
}

}  // namespace

PlanAssumptionsSummary summarizePlanAssumptions(const engine::FinancialPlan& plan) {
  using Kind = engine::AssumptionKind;
  const engine::DateTime now = engine::DateTime::now().toLocal();
  return {
      .inflation = readAnnualRate(plan, Kind::inflation, now),
      .capitalGrowth = readAnnualRate(plan, Kind::capitalGrowthRate, now),
      .dividendYield = readAnnualRate(plan, Kind::dividendYield, now),
      .cashInterest = readAnnualRate(plan, Kind::cashInterestRate, now),
      .bondYield = readAnnualRate(plan, Kind::bondYield, now),
      .bondInterestYield = readAnnualRate(plan, Kind::bondInterestYield, now),
  };
}

}  // namespace kestrova::app
