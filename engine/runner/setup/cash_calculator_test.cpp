/*
 * Checks the cash calculator over January 2026: the interest earned, the fields the holding keeps,
 * and what happens with a zero rate, a foreign entity or a missing rate. The fixture derives the
 * span from the two dates just as it hands both to the calculator, so the span and dates agree.
 */
#include "engine/runner/setup/cash_calculator.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/valuation_steps.h"
#include "engine/runner/state/accrual_span.h"

namespace kestrova::engine {
namespace {

class CashCalculatorTest : public ::testing::Test {
 protected:
  // Mutable so that the const helper can pass it as a non-const reference.
  mutable ValuationSteps steps;
  const DateTime from = DateTime::utc(2026, 1, 1);
  const DateTime to = DateTime::utc(2026, 1, 31, 23, 59, 59, 998);
  // Must stay declared after the two dates, because members are initialised in the order of their
  // declaration.
  const TimeSpan span = computeYearFractionSpan(from, to);
  const CashCalculator calculator;

  std::vector<EntityPtr> run(const BasicEntity& holding, double rate) const {
    return calculator.transformWithTime(steps, std::make_shared<const BasicEntity>(holding), span,
                                        {FinancialAssumption::cashInterestRate(rate)}, to, from);
  }
};

TEST_F(CashCalculatorTest, ThirtyOneDaysEarnSimpleInterest) {
  // The inflation-adjusted value is the holding's own and stays as it is.
  const BasicEntity holding = BasicEntity::cash("acc1_cash", "Cash", 1000).copyWith({.inflationAdjustedValue = 900});
  const auto entities = run(holding, 0.03);
  ASSERT_EQ(entities.size(), 2u);
  // 1000 * 0.03 * 31 / 365 is about 2.55. All 31 days count, though the end lies just short of
  // midnight.
  const double interest = 1000 * 0.03 * 31 / 365;

  const Entity& advanced = *entities[0];
  EXPECT_EQ(advanced.entityType(), EntityType::cash);
  EXPECT_EQ(advanced.id, "acc1_cash");
  EXPECT_NEAR(advanced.value, 1000 + interest, 1e-12);
  EXPECT_EQ(advanced.inflationAdjustedValue, 900);

  const Entity& derived = *entities[1];
  EXPECT_EQ(derived.entityType(), EntityType::interest);
  EXPECT_EQ(derived.id, "acc1_cash_interest");
  EXPECT_EQ(derived.name, "Interest for Cash");
  EXPECT_NEAR(derived.value, interest, 1e-12);
  // Unlike the holding, whose 900 is kept, the new interest starts with an inflation-adjusted
  // value equal to its own.
  EXPECT_EQ(derived.inflationAdjustedValue, derived.value);
  EXPECT_EQ(derived.eventFrequency, Frequency::monthly);
  EXPECT_EQ(derived.generatedFrom, entities[0]);
}

// No growth means no interest entity, not one with a value of 0.
TEST_F(CashCalculatorTest, ZeroRateReturnsOnlyTheHolding) {
  const auto entities = run(BasicEntity::cash("acc1_cash", "Cash", 1000), 0);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0]->value, 1000);
}

TEST_F(CashCalculatorTest, OtherEntitiesAreNotValued) {
  EXPECT_TRUE(run(BasicEntity::bond("b", "Bond", 1000, Frequency::annual), 0.03).empty());
  // Neither a null entity nor the empty assumptions throw, because the entity is looked at before
  // the rate.
  EXPECT_TRUE(calculator.transformWithTime(steps, nullptr, span, {}, to, from).empty());
}

// A bond yield is present, so the list is not empty but lacks the kind that cash needs.
TEST_F(CashCalculatorTest, RateIsRequired) {
  const auto holding = std::make_shared<const BasicEntity>(BasicEntity::cash("acc1_cash", "Cash", 1000));
  EXPECT_THROW(calculator.transformWithTime(steps, holding, span, {FinancialAssumption::bondYield(0.03)}, to, from),
               MissingAssumptionException);
}

}  // namespace
}  // namespace kestrova::engine
