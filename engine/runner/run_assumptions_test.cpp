/*
 * Checks that asking for one kind agrees with and without the cache, and that a list generated
 * earlier answers for its date and span.
 */
#include "engine/runner/run_assumptions.h"

#include <gtest/gtest.h>

#include "engine/plan/constant_assumption_generators.h"

namespace kestrova::engine {
namespace {

TEST(RunAssumptionsTest, ByTypeTakesTheLaterGeneratorWithOrWithoutTheCache) {
  const FinancialPlan plan = FinancialPlan::empty("p", "P", DateTime::utc(2026, 1, 1), DateTime::utc(2030, 12, 31))
                                 .copyWith({.assumptionGenerators = std::vector<AssumptionGeneratorPtr>{
                                                std::make_shared<ConstantCashInterestRateGenerator>(0.01),
                                                std::make_shared<ConstantCashInterestRateGenerator>(0.02)}});
  const DateTime june = DateTime::utc(2026, 6, 30);
  // Both generators are of one kind, so the later one's 0.02 must win over 0.01 in either mode.
  for (const bool cache : {false, true}) {
    RunAssumptions assumptions(plan, cache);
    EXPECT_DOUBLE_EQ(
        assumptions.generateAssumptionByType(AssumptionKind::cashInterestRate, june, TimeSpan::year())->annualRate,
        0.02);
  }
  // A cached list answers for its date and span, also when it lacks the kind.
  RunAssumptions cached(plan, true);
  // Fills the list cache for this month. The plan has cash interest generators alone, so the list
  // holds no inflation assumption to return.
  cached.generateAssumptions(june, TimeSpan::month());
  EXPECT_FALSE(cached.generateAssumptionByType(AssumptionKind::inflation, june, TimeSpan::month()));
}

}  // namespace
}  // namespace kestrova::engine
