#include "app/data/linked_simulation_assumptions.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"

namespace kestrova::app {
namespace {

using engine::AssumptionKind;
using testing::emptyPlan;

engine::AssumptionGeneratorPtr inflationAt(double rate) {
  return std::make_shared<engine::ConstantInflationGenerator>(rate, engine::DateTime::utc(2025, 1, 1));
}

engine::FinancialPlan planWith(std::vector<engine::AssumptionGeneratorPtr> generators) {
  return emptyPlan().copyWith({.assumptionGenerators = std::move(generators)});
}

SimulationSettings settingsWithInflationMean(double mean) {
  SimulationSettings settings;
  settings.assumptions.inflation.mean = mean;
  return settings;
}

TEST(LinkedSimulationAssumptionsTest, ASettingFollowsThePlanRateOnlyWhileItEqualsTheOldRate) {
  const engine::FinancialPlan before = planWith({inflationAt(0.03)});
  const engine::FinancialPlan after = planWith({inflationAt(0.02)});
  struct Case {
    double mean;
    double expected;
  };
  for (const Case& c : {Case{0.03, 0.02}, Case{0.04, 0.04}}) {
    SCOPED_TRACE(c.mean);
    const SimulationSettings synced = syncLinkedSimulationAssumptions(after, before, settingsWithInflationMean(c.mean));
    EXPECT_EQ(synced.assumptions.inflation.mean, c.expected);
    EXPECT_EQ(synced.assumptions.inflation.stdDev, 0.04);  // never linked
  }
  // A plan rate that did not change moves nothing, also where the setting equals it.
  const SimulationSettings untouched = syncLinkedSimulationAssumptions(before, before, settingsWithInflationMean(0.03));
  EXPECT_EQ(untouched.assumptions.inflation.mean, 0.03);
}

TEST(LinkedSimulationAssumptionsTest, ASimulationRateEditMakesAllSixPlanRatesConstantInTheirPlaces) {
  const auto salaryRaise = std::make_shared<engine::ConstantSalaryRaiseRateGenerator>(0.02);
  const auto draft =
      testing::share(planWith({std::make_shared<engine::ConstantDividendYieldGenerator>(0.01), salaryRaise,
                               inflationAt(0.025), std::make_shared<engine::ConstantDividendYieldGenerator>(0.09)}));
  const SimulationSettings current;
  SimulationSettings edited = current;
  edited.assumptions.capitalGrowthRate.mean = 0.08;

  const engine::FinancialPlanPtr synced = syncPlanAssumptionsForSimulationSettingsEdit(edited, draft, current);
  std::vector<AssumptionKind> kinds;
  for (const auto& generator : synced->assumptionGenerators) kinds.push_back(generator->assumptionType());
  // The second dividend yield generator is dropped; the missing kinds follow in summary order.
  EXPECT_EQ(kinds, (std::vector<AssumptionKind>{AssumptionKind::dividendYield, AssumptionKind::salaryRaiseRate,
                                                AssumptionKind::inflation, AssumptionKind::capitalGrowthRate,
                                                AssumptionKind::cashInterestRate, AssumptionKind::bondYield,
                                                AssumptionKind::bondInterestYield}));
  EXPECT_EQ(synced->assumptionGenerators[1], salaryRaise);
  EXPECT_EQ(summarizePlanAssumptions(*synced),
            (PlanAssumptionsSummary{.inflation = 0.025, .capitalGrowth = 0.08, .dividendYield = 0.01}));

  // Settings that differ only outside the six linked values leave the very same plan.
  SimulationSettings otherwise = current;
  otherwise.runCount = 1000;
  otherwise.assumptions.inflation.stdDev = 0.02;
  EXPECT_EQ(syncPlanAssumptionsForSimulationSettingsEdit(otherwise, draft, current), draft);
}

TEST(LinkedSimulationAssumptionsTest, OnlyConstantGeneratorsGiveAPlanRate) {
  const engine::FinancialPlan randomInflation = planWith(
      {std::make_shared<engine::RandomInflationGenerator>(std::make_shared<engine::SharedRandomSource>(), 0.03, 0.01),
       std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(0.06)});
  EXPECT_EQ(summarizePlanAssumptions(randomInflation), (PlanAssumptionsSummary{.capitalGrowth = 0.06}));
}

}  // namespace
}  // namespace kestrova::app
