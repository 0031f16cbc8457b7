/*
 * Runs replaceCapitalGrowthRate on lists of constant generators and compares what comes back with
 * the expected kinds, rates and order. Generators are compared through their JSON form rather than
 * by pointer, since the replacement is a new object that the test never holds.
 */
#include "app/state/solver/solver_answer_to_plan.h"

#include <gtest/gtest.h>

#include "engine/plan/constant_assumption_generators.h"

namespace kestrova::app {
namespace {

using engine::AssumptionKind;

// Each generator as its kind and constant rate, in order.
std::vector<std::pair<AssumptionKind, double>> described(
    const std::vector<engine::AssumptionGeneratorPtr>& generators) {
  std::vector<std::pair<AssumptionKind, double>> list;
  for (const auto& generator : generators) {
    // The cast to a reference throws std::bad_cast for a generator of another type, so such a
    // generator fails the test instead of being passed over.
    const auto& constant = dynamic_cast<const engine::JsonAssumptionGenerator&>(*generator);
    list.emplace_back(constant.assumptionType(), constant.toJson()["params"]["value"].get<double>());
  }
  return list;
}

TEST(ReplaceCapitalGrowthRateTest, TheFirstGrowthGeneratorBecomesTheConstantRate) {
  const auto dividends = std::make_shared<engine::ConstantDividendYieldGenerator>(0.02);
  const auto cash = std::make_shared<engine::ConstantCashInterestRateGenerator>(0.01);
  const auto growth = std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(0.06);
  const auto moreGrowth = std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(0.08);

  struct Case {
    const char* name;
    std::vector<engine::AssumptionGeneratorPtr> generators;
    std::vector<std::pair<AssumptionKind, double>> expected;
  };
  // In the first case four generators become three: 0.06 turns into 0.05 in second place and 0.08
  // is dropped.
  const std::vector<Case> cases = {
      {"in the first growth generator's place, without the second",
       {dividends, growth, cash, moreGrowth},
       {{AssumptionKind::dividendYield, 0.02},
        {AssumptionKind::capitalGrowthRate, 0.05},
        {AssumptionKind::cashInterestRate, 0.01}}},
      {"appended without one",
       {dividends, cash},
       {{AssumptionKind::dividendYield, 0.02},
        {AssumptionKind::cashInterestRate, 0.01},
        {AssumptionKind::capitalGrowthRate, 0.05}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The doubles are compared exactly, so each rate must come through its JSON form unchanged.
    EXPECT_EQ(described(replaceCapitalGrowthRate(c.generators, 0.05)), c.expected);
  }
}

}  // namespace
}  // namespace kestrova::app
