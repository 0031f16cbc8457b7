/*
 * Checks the figures of stock valuations and the entities built from them. The fixture tests run
 * the transform methods over the year 2026, while the others call the calculator's static methods
 * directly and compare with closed formulas or hand-worked numbers. The table tests send several
 * stretches through one ValuationSteps, so that a figure wrongly kept from an earlier row would
 * show up in a later one.
 */
#include "engine/runner/setup/stock_calculator.h"

#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/valuation_steps.h"
#include "engine/runner/state/accrual_span.h"

namespace kestrova::engine {
namespace {

// Holds no reinvest flag, which the flag test relies on to see dividends paid out by default.
const std::vector<FinancialAssumption> market{FinancialAssumption::capitalGrowthRate(0.07),
                                              FinancialAssumption::dividendYield(0.02)};

class StockCalculatorTest : public ::testing::Test {
 protected:
  // Mutable because overYear is const but passes the steps on by non-const reference. GoogleTest
  // builds a new fixture for each test, so no steps carry over between tests.
  mutable ValuationSteps steps;
  const DateTime from = DateTime::utc(2026, 1, 1);
  // Two milliseconds before midnight, yet valued as a whole year: the first test gets the same
  // figure from these dates as from TimeSpan::year().
  const DateTime yearEnd = DateTime::utc(2026, 12, 31, 23, 59, 59, 998);
  const StockCalculator calculator;
  const EntityPtr holding =
      std::make_shared<const BasicEntity>(BasicEntity::stock("acc1_stock_0", "Stock", 1000, Frequency::quarterly));

  std::vector<EntityPtr> overYear(bool reinvest) const {
    return calculator.transformWithReinvestment(steps, holding, computeYearFractionSpan(from, yearEnd), market, yearEnd,
                                                reinvest, from);
  }
};

// Each of the four quarters grows by the fourth root of 1.07 and then buys back 0.5 % of the grown
// value, which gives 1000 * 1.07 * 1.005^4 = 1091.5610.
TEST_F(StockCalculatorTest, ReinvestedQuarterlyDividendsOverAYear) {
  const StockReturnResult result =
      StockCalculator::accrue(steps, yearEnd, Frequency::quarterly, true, from, TimeSpan::year(), 0.07, 0.02, 1000);
  EXPECT_EQ(fixedText(result.newValue, 4), "1091.5610");
  EXPECT_EQ(fixedText(result.dividends, 4), "21.0268");
  // Growth and dividends together explain the whole gain: 70.5342 + 21.0268 = 91.5610.
  EXPECT_EQ(fixedText(result.capitalGrowth, 4), "70.5342");
  EXPECT_NEAR(result.newValue, 1000 * 1.07 * std::pow(1.005, 4), 1e-9);

  // The entity path must give the very same doubles as the direct call, hence the exact
  // comparisons below.
  const auto entities = overYear(true);
  ASSERT_EQ(entities.size(), 3u);
  EXPECT_EQ(entities[0]->value, result.newValue);
  EXPECT_EQ(entities[1]->id, "acc1_stock_0_capital_gain");
  EXPECT_EQ(entities[1]->name, "Capital Gain for Stock");
  EXPECT_EQ(entities[1]->entityType(), EntityType::capitalGain);
  EXPECT_EQ(entities[1]->eventFrequency, Frequency::annual);
  EXPECT_EQ(entities[1]->value, result.capitalGrowth);
  EXPECT_EQ(entities[2]->id, "acc1_stock_0_dividend");
  EXPECT_EQ(entities[2]->name, "Dividend for Stock");
  EXPECT_EQ(entities[2]->entityType(), EntityType::dividend);
  EXPECT_EQ(entities[2]->eventFrequency, Frequency::quarterly);
  EXPECT_EQ(entities[2]->value, result.dividends);
  // Compares pointers: the source is the rebuilt holding, not the one handed in.
  EXPECT_EQ(entities[2]->generatedFrom, entities[0]);
}

TEST_F(StockCalculatorTest, PaidOutDividendsLeaveTheHoldingAsCash) {
  const auto entities = overYear(false);
  ASSERT_EQ(entities.size(), 4u);
  // Paid-out dividends do not compound, so the holding ends at plain growth of 7 % instead of the
  // 1091.56 it reaches with reinvestment.
  EXPECT_NEAR(entities[0]->value, 1070, 1e-9);
  EXPECT_EQ(entities[1]->id, "acc1_stock_0_cash_from_dividend");
  EXPECT_EQ(entities[1]->name, "Cash from Dividend for Stock");
  EXPECT_EQ(entities[1]->entityType(), EntityType::cash);
  EXPECT_EQ(entities[1]->eventFrequency, Frequency::monthly);
  EXPECT_EQ(entities[2]->entityType(), EntityType::capitalGain);
  EXPECT_EQ(entities[3]->entityType(), EntityType::dividend);
  EXPECT_EQ(entities[1]->value, entities[3]->value);
  // Each quarter pays 0.5 % of the value grown so far, and nothing is bought back.
  const double v = std::pow(1.07, 0.25);
  // Comes to about 20.87, a little under the 21.03 of the reinvested case, where later quarters
  // also pay on the shares bought back.
  EXPECT_NEAR(entities[3]->value, 1000 * 0.005 * (v + v * v + v * v * v + v * v * v * v), 1e-9);
}

// The number of entities tells the two outcomes apart: three when reinvested, four when the cash
// entity is added. With false followed by true, a lookup that took the first flag would give four.
TEST_F(StockCalculatorTest, ReinvestmentFlagComesFromTheLastAssumption) {
  std::vector<FinancialAssumption> assumptions = market;
  assumptions.push_back(FinancialAssumption::dividendReinvestFlag(false));
  assumptions.push_back(FinancialAssumption::dividendReinvestFlag(true));
  const TimeSpan span = computeYearFractionSpan(from, yearEnd);
  EXPECT_EQ(calculator.transformWithTime(steps, holding, span, assumptions, yearEnd, from).size(), 3u);
  EXPECT_EQ(calculator.transformWithTime(steps, holding, span, market, yearEnd, from).size(), 4u);
}

TEST_F(StockCalculatorTest, RebuiltHoldingDropsSourceAndDates) {
  // Starts from a holding that has a source, an end date and an adjusted value of 700, so that
  // each loss can be seen. The monthly frequency differs from the fixture's quarterly one and must
  // survive.
  const auto dated = std::make_shared<const BasicEntity>(
      BasicEntity::stock("acc1_stock_0", "Stock", 1000, Frequency::monthly, holding)
          .copyWith({.inflationAdjustedValue = 700, .endDate = DateTime::utc(2040, 1, 1)}));
  const auto entities = calculator.transformWithReinvestment(steps, dated, computeYearFractionSpan(from, yearEnd),
                                                             market, yearEnd, true, from);
  const Entity& advanced = *entities.at(0);
  EXPECT_EQ(advanced.name, "Stock");
  EXPECT_EQ(advanced.eventFrequency, Frequency::monthly);
  // The 700 is gone: the adjusted value starts again equal to the new value.
  EXPECT_EQ(advanced.inflationAdjustedValue, advanced.value);
  EXPECT_EQ(advanced.generatedFrom, nullptr);
  EXPECT_EQ(advanced.endDate, std::nullopt);
}

TEST_F(StockCalculatorTest, ZeroSpanRebuildsTheHoldingOnly) {
  // Dividends are paid out here, yet no cash entity appears: amounts of zero produce no derived
  // entities.
  const auto entities =
      calculator.transformWithReinvestment(steps, holding, {TimeUnit::year, 0}, market, from, false, from);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0]->value, 1000);
}

TEST_F(StockCalculatorTest, NegativeHoldingsAndOtherEntitiesAreNotValued) {
  const auto negative = std::make_shared<const BasicEntity>(BasicEntity::stock("s", "Stock", -1, Frequency::quarterly));
  const auto bond = std::make_shared<const BasicEntity>(BasicEntity::bond("b", "Bond", 1000, Frequency::quarterly));
  // Checked before the assumptions, so an empty list does not fail.
  EXPECT_TRUE(calculator.transformWithReinvestment(steps, negative, TimeSpan::year(), {}, yearEnd, true, from).empty());
  EXPECT_TRUE(calculator.transformWithReinvestment(steps, bond, TimeSpan::year(), {}, yearEnd, true, from).empty());
}

TEST_F(StockCalculatorTest, DividendYieldIsCheckedBeforeGrowthRate) {
  // Returns the text of the missing-assumption error. Any other exception escapes and fails the
  // test, and a call that does not throw yields a text that matches neither expectation.
  const auto messageFor = [&](const std::vector<FinancialAssumption>& assumptions) -> std::string {
    try {
      calculator.transformWithReinvestment(steps, holding, TimeSpan::year(), assumptions, yearEnd, true, from);
    } catch (const MissingAssumptionException& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ(messageFor({}), "Required assumption of type DividendYield not found in assumptions list");
  // With the yield supplied, the lookup gets as far as the growth rate and fails there.
  EXPECT_EQ(messageFor({FinancialAssumption::dividendYield(0.02)}),
            "Required assumption of type CapitalGrowthRate not found in assumptions list");
}

TEST(StockReturnsTest, PartialQuarterIsTimedByCalendarDays) {
  ValuationSteps steps;
  // Thirty days of a quarterly holding: no whole period, 30 of the quarter's 91 days.
  const DateTime from = DateTime::utc(2026, 1, 1);
  // The last day counts in full, so 1 to 30 January makes thirty days.
  const DateTime to = DateTime::utc(2026, 1, 30, 23, 59, 59, 998);
  const StockReturnResult result = StockCalculator::accrue(steps, to, Frequency::quarterly, false, from,
                                                           computeYearFractionSpan(from, to), 0.07, 0.02, 1000);
  // About 1.65. The dividend counts the days against the quarter, 30 of 91, while the growth below
  // counts them against the year, 30 of 365, and comes to about 5.58.
  EXPECT_NEAR(result.dividends, 1000 * 0.02 * 0.25 * 30 / 91, 1e-12);
  EXPECT_NEAR(result.capitalGrowth, 1000 * std::pow(1.07, 30.0 / 365) - 1000, 1e-12);
  // The dividend is paid out, so only growth reaches the value.
  EXPECT_NEAR(result.newValue, 1000 + result.capitalGrowth, 1e-12);
}

TEST(StockReturnsTest, PartialGrowthDividesByTheDaysOfTheLeapYear) {
  ValuationSteps steps;
  const DateTime from = DateTime::utc(2024, 1, 1);
  // 31 days of January and 14 of February make the 45 days.
  const DateTime to = DateTime::utc(2024, 2, 14, 23, 59, 59, 998);
  const StockReturnResult result = StockCalculator::accrue(steps, to, Frequency::quarterly, true, from,
                                                           computeYearFractionSpan(from, to), 0.07, 0, 1000);
  // The zero yield leaves growth alone to be checked. Dividing by 366 gives about 1008.35 and by
  // 365 about 1008.38, a gap far beyond the tolerance.
  EXPECT_NEAR(result.newValue, 1000 * std::pow(1.07, 45.0 / 366), 1e-12);
  EXPECT_EQ(result.dividends, 0);
}

TEST(StockReturnsTest, WholeAndPartialPeriodsAcrossYears) {
  ValuationSteps steps;
  // An annual holding from Jan 1 2025 through Jun 30 2026: one year, then 181 days.
  const DateTime from = DateTime::utc(2025, 1, 1);
  // January to June 2026 has 31 + 28 + 31 + 30 + 31 + 30 = 181 days.
  const DateTime to = DateTime::utc(2026, 6, 30, 23, 59, 59, 998);
  const StockReturnResult result = StockCalculator::accrue(steps, to, Frequency::annual, true, from,
                                                           computeYearFractionSpan(from, to), 0.07, 0.02, 1000);
  // The first year ends at 1091.4, which is the base of both the partial growth and the partial
  // dividend.
  const double afterYear = 1070 + 1070 * 0.02;
  const double partial = 181.0 / 365;
  const double partialGrown = afterYear * std::pow(1.07, partial);
  EXPECT_NEAR(result.newValue, partialGrown + afterYear * 0.02 * partial, 1e-9);
  // The second dividend is taken on 1091.4 before the partial growth, about 10.82; taken on the
  // grown value it would be about 11.19.
  EXPECT_NEAR(result.dividends, 1070 * 0.02 + afterYear * 0.02 * partial, 1e-9);
  // Subtracts afterYear and not 1070, because the 21.4 bought back is no growth: 70 + 37.24 gives
  // about 107.24.
  EXPECT_NEAR(result.capitalGrowth, 70 + partialGrown - afterYear, 1e-9);
}

// At -1.0 the yearly factor is 0. At -1.5 the sum 1 + rate is negative and would push the holding
// below zero, but the expected result is the same: nothing left, a growth of -1000 and no dividend
// on the empty holding.
TEST(StockReturnsTest, GrowthAtOrBelowTotalLossWipesTheHoldingOut) {
  ValuationSteps steps;
  for (double rate : {-1.0, -1.5}) {
    const StockReturnResult result =
        StockCalculator::accrue(steps, DateTime::utc(2026, 12, 31, 23, 59, 59, 998), Frequency::annual, true,
                                DateTime::utc(2026, 1, 1), TimeSpan::year(), rate, 0.02, 1000);
    EXPECT_EQ(result, (StockReturnResult{0, 0, -1000})) << rate;
  }
}

TEST(StockReturnsTest, StocksValuedOverOneStretchKeepTheirOwnFigures) {
  // Must stay outside the loop: a new instance per row would hide figures carried over from the
  // row before.
  ValuationSteps steps;
  // Valued one after another, as the stocks of one checkpoint are: each row must read its own
  // value, yield, payout, growth rate, period and start, whatever the rows before it shared.
  const DateTime yearStart = DateTime::utc(2026, 1, 1);
  const DateTime july = DateTime::utc(2026, 7, 1);
  const DateTime yearEnd = DateTime::utc(2026, 12, 31, 23, 59, 59, 998);
  // July to December has 184 days.
  const double halfYear = 184.0 / 365;
  struct Case {
    Frequency frequency;
    DateTime from;
    double growthRate;
    double dividendYield;
    double value;
    bool reinvest;
    // In the order new value, dividends, capital growth.
    StockReturnResult expected;
  };
  // About 1049.22. The annual row from July adds a dividend of 20 * 184 / 365, about 10.08, on the
  // ungrown 1000. The quarterly row has no yield, and growth is the same however the stretch is
  // cut into periods, so it expects this same value.
  const double halfYearGrown = 1000 * std::pow(1.1, halfYear);
  // Each row differs from the one before it in what its comment names.
  const Case cases[] = {
      {Frequency::annual, yearStart, 0.07, 0.02, 1000, true, {1091.4, 21.4, 70}},
      {Frequency::annual, yearStart, 0.07, 0.04, 500, false, {535, 21.4, 35}},  // the holding
      {Frequency::annual, yearStart, 0.07, 0, 2000, true, {2140, 0, 140}},      // the holding
      {Frequency::annual, yearStart, 0.10, 0.02, 1000, true, {1122, 22, 100}},  // the growth rate
      {Frequency::annual,
       july,
       0.10,
       0.02,
       1000,
       true,  // the start
       {halfYearGrown + 20 * halfYear, 20 * halfYear, halfYearGrown - 1000}},
      {Frequency::quarterly, july, 0.10, 0, 1000, true, {halfYearGrown, 0, halfYearGrown - 1000}},  // the period
  };
  for (const Case& c : cases) {
    const StockReturnResult result =
        StockCalculator::accrue(steps, yearEnd, c.frequency, c.reinvest, c.from,
                                computeYearFractionSpan(c.from, yearEnd), c.growthRate, c.dividendYield, c.value);
    const std::string row =
        fmt::format("{} from {} at {} and {}", c.value, c.from.toIso8601String(), c.growthRate, c.dividendYield);
    EXPECT_NEAR(result.newValue, c.expected.newValue, 1e-9) << row;
    EXPECT_NEAR(result.dividends, c.expected.dividends, 1e-9) << row;
    EXPECT_NEAR(result.capitalGrowth, c.expected.capitalGrowth, 1e-9) << row;
  }
}

// The span decides how many whole periods fit, and the dates time only what is left over. The rows
// therefore pair one set of dates with different spans, and one span with different years.
TEST(StockReturnsTest, StretchesValuedInTurnReadTheirOwnSteps) {
  ValuationSteps steps;
  // A quarterly holding of 1000 without dividends, valued in this order: each row shares all but
  // what its comment names with the row before it, and the last comes back to the first.
  const DateTime from2025 = DateTime::utc(2025, 1, 1);
  const DateTime to2025 = DateTime::utc(2025, 2, 14, 23, 59, 59, 998);
  const DateTime from2024 = DateTime::utc(2024, 1, 1);
  const DateTime to2024 = DateTime::utc(2024, 2, 14, 23, 59, 59, 998);
  // 45 calendar days, in a year of 365 or of 366 days.
  const TimeSpan days45{TimeUnit::year, 45.0 / 365};
  struct Case {
    DateTime from;
    DateTime to;
    TimeSpan span;
    double growthRate;
    double expectedValue;
  };
  // In the half-year row the dates still cover 45 days, but two whole quarters leave no remainder
  // for them to time. In the half-quarter row the span alone would mean 0.125 of a year, while the
  // dates make it 45 / 365, about 0.123.
  const Case cases[] = {
      {from2025, to2025, days45, 0.07, 1000 * std::pow(1.07, 45.0 / 365)},
      {from2024, to2024, days45, 0.07, 1000 * std::pow(1.07, 45.0 / 366)},  // the year's length
      {from2024, to2024, days45, 0.05, 1000 * std::pow(1.05, 45.0 / 366)},  // the growth rate
      // The span: six months make two whole quarters.
      {from2025, to2025, {TimeUnit::year, 0.5}, 0.07, 1000 * std::pow(1.07, 0.5)},
      // The span's unit: half a quarter is less than a whole period, timed by the 45 days.
      {from2025, to2025, {TimeUnit::quarter, 0.5}, 0.07, 1000 * std::pow(1.07, 45.0 / 365)},
      {from2025, to2025, days45, 0.07, 1000 * std::pow(1.07, 45.0 / 365)},
  };
  for (const Case& c : cases) {
    // With a yield of 0 the reinvest argument has no effect on the value.
    const StockReturnResult result =
        StockCalculator::accrue(steps, c.to, Frequency::quarterly, true, c.from, c.span, c.growthRate, 0, 1000);
    EXPECT_NEAR(result.newValue, c.expectedValue, 1e-9)
        << c.from.toIso8601String() << " over " << c.span.numOfUnits << " at " << c.growthRate;
  }
}

TEST(StockReturnsTest, DistributionMonthsByFrequency) {
  const std::pair<Frequency, int64_t> cases[] = {
      {Frequency::annual, 12},     {Frequency::semiAnnual, 6}, {Frequency::quarterly, 3}, {Frequency::monthly, 1},
      {Frequency::semiMonthly, 1}, {Frequency::biWeekly, 1},   {Frequency::weekly, 1},    {Frequency::daily, 1},
      {Frequency::oneTime, 12},    {Frequency::never, 12},
  };
  for (const auto& [frequency, months] : cases) {
    EXPECT_EQ(StockCalculator::dividendDistributionMonths(frequency), months) << textForm(frequency);
  }
  // Passes the month count directly, since no frequency in the table above maps to less than 1.
  // The span has to be positive, because an empty one returns before the check.
  try {
    StockCalculator::computeStockReturns(1, 0, true, TimeSpan::year(), 0.07, 0.02, 1000, "brokerage_stock_0");
    // Reached only if nothing was thrown; without it a missing error would pass unnoticed.
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(),
                 "Invalid argument (dividendDistributionMonths): must be positive: 0 (holding brokerage_stock_0)");
    EXPECT_EQ(error.name(), "dividendDistributionMonths");
  }
}

}  // namespace
}  // namespace kestrova::engine
