/*
 * Checks the bond valuation on two levels: the fixture's tests run a whole holding through the
 * calculator and look at the entities that come out, while the plain tests call the return
 * computation directly with chosen spans and rates. Together they cover how the gain is split,
 * which assumptions are needed, how arguments are rejected and that reused compounding steps do
 * not mix up their results.
 */
#include "engine/runner/setup/bond_calculator.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/valuation_steps.h"

namespace kestrova::engine {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Holds a bond of 1000 and a year's span, so that expected values can be read straight off the
// rates: 5 % is a gain of 50.
class BondCalculatorTest : public ::testing::Test {
 protected:
  // Mutable because the const helper below passes it on as a non-const reference.
  mutable ValuationSteps steps;
  const DateTime from = DateTime::utc(2026, 1, 1);
  const DateTime to = DateTime::utc(2026, 12, 31, 23, 59, 59, 998);
  const BondCalculator calculator;
  const EntityPtr holding =
      std::make_shared<const BasicEntity>(BasicEntity::bond("acc1_bond_1", "Bond", 1000, Frequency::annual));

  std::vector<EntityPtr> run(const std::vector<FinancialAssumption>& assumptions) const {
    return calculator.transformWithTime(steps, holding, TimeSpan::year(), assumptions, to, from);
  }
};

// The interest yield falls back to the total return, so 1050 / 1.05 gives back the 1000 and no
// price change is left. That is why only two entities come out.
TEST_F(BondCalculatorTest, TotalReturnWithoutInterestYieldIsAllInterest) {
  const auto entities = run({FinancialAssumption::bondYield(0.05)});
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0]->value, 1050);
  EXPECT_EQ(entities[0]->id, "acc1_bond_1");
  EXPECT_EQ(entities[1]->entityType(), EntityType::interest);
  EXPECT_EQ(entities[1]->id, "acc1_bond_1_bond_interest");
  EXPECT_EQ(entities[1]->name, "Bond Interest for Bond");
  EXPECT_EQ(entities[1]->eventFrequency, Frequency::monthly);
  // Compared with a tolerance because the interest comes from a division and a subtraction, which
  // may round.
  EXPECT_NEAR(entities[1]->value, 50, 1e-12);
  // The interest must refer to the grown holding in the same list, not to the one passed in.
  EXPECT_EQ(entities[1]->generatedFrom, entities[0]);
}

// The fallback yield stops at 0, so the interest factor is 1 and the whole fall from 1000 to 970
// lands in the price change. The zero interest adds no entity.
TEST_F(BondCalculatorTest, LossWithoutInterestYieldIsAllPriceChange) {
  const auto entities = run({FinancialAssumption::bondYield(-0.03)});
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0]->value, 970);
  EXPECT_EQ(entities[1]->entityType(), EntityType::capitalGain);
  EXPECT_EQ(entities[1]->id, "acc1_bond_1_bond_price_change");
  EXPECT_EQ(entities[1]->name, "Bond Price Change for Bond");
  EXPECT_EQ(entities[1]->eventFrequency, Frequency::annual);
  EXPECT_EQ(entities[1]->value, -30);
}

TEST_F(BondCalculatorTest, InterestAboveTotalReturnGivesNegativePriceChange) {
  const auto entities = run({FinancialAssumption::bondInterestYield(0.04), FinancialAssumption::bondYield(0.01)});
  ASSERT_EQ(entities.size(), 3u);
  EXPECT_EQ(entities[0]->value, 1010);
  EXPECT_EQ(entities[1]->value, 1010 - 1010 / 1.04);
  EXPECT_EQ(entities[2]->value, 1010 / 1.04 - 1000);
  EXPECT_LT(entities[2]->value, 0);
}

// Only the value moves when a holding is advanced. The inflation-adjusted value is set to 800,
// apart from the value of 1000, so that overwriting it would show.
TEST_F(BondCalculatorTest, AdvancedHoldingKeepsItsOtherFields) {
  const auto dated = std::make_shared<const BasicEntity>(
      BasicEntity::bond("acc1_bond_1", "Bond", 1000, Frequency::quarterly)
          .copyWith({.inflationAdjustedValue = 800, .startDate = DateTime::utc(2020, 1, 1)}));
  const auto entities =
      calculator.transformWithTime(steps, dated, TimeSpan::year(), {FinancialAssumption::bondYield(0.05)}, to, from);
  const Entity& advanced = *entities.at(0);
  EXPECT_EQ(advanced.inflationAdjustedValue, 800);
  EXPECT_EQ(advanced.startDate, DateTime::utc(2020, 1, 1));
  EXPECT_EQ(advanced.eventFrequency, Frequency::quarterly);
}

// An interest yield alone does not stand in for the total return, though the reverse works.
TEST_F(BondCalculatorTest, OnlyTotalReturnIsRequired) {
  try {
    run({FinancialAssumption::bondInterestYield(0.04)});
    ADD_FAILURE();
  } catch (const MissingAssumptionException& error) {
    EXPECT_STREQ(error.what(), "Required assumption of type BondYield not found in assumptions list");
  }
  // The assumptions would suffice here, so the empty list is due to the entity being cash.
  EXPECT_TRUE(calculator
                  .transformWithTime(steps, std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1)),
                                     TimeSpan::year(), {FinancialAssumption::bondYield(0.05)}, to, from)
                  .empty());
}

// A span of no length or of negative length leaves the principal as it is, with both parts exactly
// 0. A principal of 0 stays 0 even over a full year.
TEST(BondReturnsTest, EmptySpanOrPrincipalEarnsNothing) {
  ValuationSteps steps;
  EXPECT_EQ(BondCalculator::computeBondReturns(steps, {TimeUnit::quarter, 0}, 0.04, 1000, 0.05, "b"),
            (BondReturnResult{1000, 0, 0}));
  EXPECT_EQ(BondCalculator::computeBondReturns(steps, {TimeUnit::day, -3}, 0.04, 1000, 0.05, "b"),
            (BondReturnResult{1000, 0, 0}));
  EXPECT_EQ(BondCalculator::computeBondReturns(steps, TimeSpan::year(), 0.04, 0, 0.05, "b"),
            (BondReturnResult{0, 0, 0}));
}

// Each case differs from the one before in one of the span's unit, its length and the interest
// yield, so a factor kept for the case before must not be read again. 1000 at 5 % total return.
TEST(BondReturnsTest, EachSpanAndInterestYieldGetsItsOwnInterestFactor) {
  // Shared by all the cases on purpose: with fresh steps for each case, a factor wrongly carried
  // over could not show up.
  ValuationSteps steps;
  struct Case {
    TimeSpan span;
    double interestYield;
    double grown;
    double interestFactor;
  };
  const double day = 1.0 / 365;
  // In the last case 1000 grows to 1102.50 and the interest factor is 1.0404, which leaves a clean
  // value of 1059.69, interest of 42.81 and a price change of 59.69.
  const Case cases[] = {
      {TimeSpan::year(), 0.04, 1000 * 1.05, 1.04},
      {TimeSpan::year(), 0.02, 1000 * 1.05, 1.02},
      // Within a month the rates accrue simply, by the day.
      {{TimeUnit::day, 1}, 0.02, 1000 + 1000 * 0.05 * day, 1 + 0.02 * day},
      {{TimeUnit::year, 2}, 0.02, 1000 * (1.05 * 1.05), 1.02 * 1.02},
  };
  for (const auto& c : cases) {
    const BondReturnResult result = BondCalculator::computeBondReturns(steps, c.span, c.interestYield, 1000, 0.05, "b");
    EXPECT_DOUBLE_EQ(result.newValue, c.grown) << c.span.numOfUnits << " at " << c.interestYield;
    EXPECT_DOUBLE_EQ(result.interest, c.grown - c.grown / c.interestFactor)
        << c.span.numOfUnits << " at " << c.interestYield;
    EXPECT_DOUBLE_EQ(result.priceChange, c.grown / c.interestFactor - 1000)
        << c.span.numOfUnits << " at " << c.interestYield;
  }
}

// Where several arguments are bad, the name in the error shows which check came first: principal,
// then total return, then interest yield.
TEST(BondReturnsTest, ArgumentsAreCheckedInOrderBeforeAnythingElse) {
  ValuationSteps steps;
  struct Case {
    double interestYield;
    double principal;
    double totalReturn;
    const char* name;
    const char* message;
  };
  // The first case breaks all three rules and must name the principal. The fourth breaks two and
  // must name the total return, whose -1 also shows that exactly -100 % is already refused.
  const Case cases[] = {
      {-1, -0.01, -2, "startPrincipal",
       "Invalid argument (startPrincipal): Bond principal must be finite and nonnegative.: -0.01 (holding b1)"},
      {0.04, nan, 0.05, "startPrincipal",
       "Invalid argument (startPrincipal): Bond principal must be finite and nonnegative.: NaN (holding b1)"},
      {0.04, infinity, 0.05, "startPrincipal",
       "Invalid argument (startPrincipal): Bond principal must be finite and nonnegative.: Infinity (holding b1)"},
      {-1, 1000, -1, "totalAnnualReturn",
       "Invalid argument (totalAnnualReturn): Bond total return must be finite and greater than -100%.: -1.0 "
       "(holding b1)"},
      {0.04, 1000, infinity, "totalAnnualReturn",
       "Invalid argument (totalAnnualReturn): Bond total return must be finite and greater than -100%.: Infinity "
       "(holding b1)"},
      {-0.01, 1000, 0.05, "interestAnnualYield",
       "Invalid argument (interestAnnualYield): Bond interest yield must be finite and nonnegative.: -0.01 "
       "(holding b1)"},
      {nan, 1000, 0.05, "interestAnnualYield",
       "Invalid argument (interestAnnualYield): Bond interest yield must be finite and nonnegative.: NaN (holding b1)"},
  };
  for (const auto& c : cases) {
    try {
      // An empty span does not spare the checks.
      BondCalculator::computeBondReturns(steps, {TimeUnit::year, 0}, c.interestYield, c.principal, c.totalReturn, "b1");
      // Without this, a case that is wrongly accepted would pass unnoticed. The argument's name
      // tells which one it was.
      ADD_FAILURE() << c.name;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
      EXPECT_EQ(error.name(), c.name);
    }
  }
}

// A run values each holding through its calculator, which names the holding it could not value.
TEST_F(BondCalculatorTest, ANegativeHoldingIsNamedWithItsValue) {
  // The id differs from the fixture's holding, so the message can only have taken it from the
  // entity passed in.
  const auto negative =
      std::make_shared<const BasicEntity>(BasicEntity::bond("brokerage_bond_1", "Bond", -250, Frequency::annual));
  try {
    calculator.transformWithTime(steps, negative, TimeSpan::year(), {FinancialAssumption::bondYield(0.05)}, to, from);
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(),
                 "Invalid argument (startPrincipal): Bond principal must be finite and nonnegative.: -250.0 "
                 "(holding brokerage_bond_1)");
  }
}

}  // namespace
}  // namespace kestrova::engine
