/*
 * Exercises the look-ups that pick one assumption out of a list by its kind. When a kind occurs
 * more than once the later entry counts, and when it is absent the answer is either empty or an
 * exception, depending on which look-up is asked.
 */
#include "engine/runner/setup/assumption_lookup.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(AssumptionLookupTest, LaterValueOfAKindWins) {
  const std::vector<FinancialAssumption> assumptions{
      FinancialAssumption::cashInterestRate(0.01), FinancialAssumption::dividendYield(0.02),
      FinancialAssumption::cashInterestRate(0.03), FinancialAssumption::inflation(0.04)};
  // Cash interest stands in the list at 0.01 and again at 0.03, so a search that stopped at the
  // first match would give 0.01.
  EXPECT_EQ(lastAssumptionOfType(assumptions, AssumptionKind::cashInterestRate)->annualRate, 0.03);
  EXPECT_EQ(lastAssumptionOfType(assumptions, AssumptionKind::bondYield), std::nullopt);
  EXPECT_EQ(requiredAssumptionOfType(assumptions, AssumptionKind::dividendYield).annualRate, 0.02);
}

TEST(AssumptionLookupTest, MissingKindNamesItsTypeAndPlanEntry) {
  const std::vector<FinancialAssumption> assumptions{FinancialAssumption::bondInterestYield(0.02)};
  try {
    requiredAssumptionOfType(assumptions, AssumptionKind::bondYield);
    // Reached only if nothing was thrown, so a quiet return fails too.
    ADD_FAILURE();
  } catch (const MissingAssumptionException& error) {
    EXPECT_STREQ(error.what(), "Required assumption of type BondYield not found in assumptions list");
    EXPECT_STREQ(error.typeName(), "MissingAssumptionException");
    EXPECT_EQ(error.kind(), AssumptionKind::bondYield);
    EXPECT_EQ(error.planDocumentPath(), "plan.assumptions.bondYield");
  }
}

}  // namespace
}  // namespace kestrova::engine
