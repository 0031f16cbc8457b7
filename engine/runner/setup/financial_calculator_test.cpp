/*
 * Pins down the compounding rules at their borders: 32 days, rates of 10 %, a loss of everything
 * and the base of 1.5 in the growth power. Expected values are written out as separate formulas.
 * Two tests go through ValuationSteps instead of the static functions, to show that remembered
 * steps give the same answers as fresh ones.
 */
#include "engine/runner/setup/financial_calculator.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/runner/setup/valuation_steps.h"

namespace kestrova::engine {
namespace {

TEST(FinancialCalculatorTest, CompoundBalanceBySpan) {
  struct Case {
    const char* label;
    TimeSpan span;
    double rate;
    double balance;
  };
  const Case cases[] = {
      // Up to 31 days of a year span count as days: simple interest within ±10 %.
      {"31 days at 5 %", {TimeUnit::year, 31.0 / 365}, 0.05, 1000 + 1000 * 0.05 * 31 / 365},
      {"31 days at 12 %", {TimeUnit::year, 31.0 / 365}, 0.12, 1000 * std::pow(1.12, 31.0 / 365)},
      {"31 days at -10 %", {TimeUnit::year, 31.0 / 365}, -0.1, 1000 - 1000 * 0.1 * 31 / 365},
      {"32 days compound", {TimeUnit::year, 32.0 / 365}, 0.05, 1000 * std::pow(1.05, 32.0 / 365)},
      // A day span stays a day span however long it is.
      {"40-day span", {TimeUnit::day, 40}, 0.05, 1000 + 1000 * 0.05 * 40 / 365},
      {"10-day span at 20 %", {TimeUnit::day, 10}, 0.2, 1000 * std::pow(1.2, 10.0 / 365)},
      {"a month counts as days", {TimeUnit::month, 1}, 0.06, 1000 + 1000 * 0.06 * (30.416666666666668 / 365)},
      {"three months", {TimeUnit::month, 3}, 0.06, 1000 * std::pow(1.06, 0.25)},
      {"two quarters", {TimeUnit::quarter, 2}, 0.08, 1000 * std::pow(1.08, 0.5)},
      {"2.5 years", {TimeUnit::year, 2.5}, 0.04, 1000 * 1.103232},
      {"a year at 60 %", {TimeUnit::year, 1}, 0.6, 1600},
      {"zero rate", {TimeUnit::year, 3}, 0.0, 1000},
  };
  // Three months at 6 % come out as 1.06^0.25 because the monthly rate is itself a twelfth root.
  // The year at 60 % has base 1.6, above the 1.5 limit, and so takes the plain power.
  for (const auto& c : cases) {
    const CompoundResult result = FinancialCalculator::computeCompoundBalance(c.span, 1000, c.rate);
    EXPECT_NEAR(result.balance, c.balance, 1e-9) << c.label;
    EXPECT_NEAR(result.growth, c.balance - 1000, 1e-9) << c.label;
  }
}

// A rate of -150 % still loses just the 1000 that was there. With no time passed the balance stays
// whole, since zero to the power of zero is 1.
TEST(FinancialCalculatorTest, TotalLossNeedsTimeToPass) {
  EXPECT_EQ(FinancialCalculator::computeCompoundBalance({TimeUnit::day, 1}, 1000, -1), (CompoundResult{0, -1000}));
  EXPECT_EQ(FinancialCalculator::computeCompoundBalance({TimeUnit::year, 2}, 1000, -1.5), (CompoundResult{0, -1000}));
  EXPECT_EQ(FinancialCalculator::computeCompoundBalance({TimeUnit::year, 0}, 1000, -1), (CompoundResult{1000, 0}));
  EXPECT_EQ(FinancialCalculator::computeCompoundBalance({TimeUnit::day, 0}, 1000, -1), (CompoundResult{1000, 0}));
}

TEST(FinancialCalculatorTest, RememberedStepsAnswerOnlyForTheirOwnSpanAndRate) {
  // More spans and rates than a run remembers, asked twice in opposite orders: 20 to 44 days,
  // on both sides of the 32 days below which interest is simple, at 0 % to 3.9 %.
  std::vector<std::pair<int, double>> pairs;
  // 25 day counts times 40 rates make 1000 different pairs.
  for (int days = 20; days < 45; ++days) {
    for (int rate = 0; rate < 40; ++rate) pairs.emplace_back(days, rate / 1000.0);
  }
  ValuationSteps steps;
  const auto check = [&steps](int days, double rate) {
    const double years = days / 365.0;
    // The rates stay below 10 %, so the day count alone decides between simple and compound
    // interest.
    const double growth = days < 32 ? 1000 * rate * years : 1000 * (std::pow(1 + rate, years) - 1);
    const CompoundResult result = steps.compound({TimeUnit::year, years}, rate).applyTo(1000);
    EXPECT_DOUBLE_EQ(result.balance, 1000 + growth) << days << " days at " << rate;
    EXPECT_NEAR(result.growth, growth, 1e-9) << days << " days at " << rate;
  };
  for (const auto& [days, rate] : pairs) check(days, rate);
  // Going backwards asks first for the pairs used last, the ones most likely still remembered, and
  // ends with the oldest.
  for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) check(pair->first, pair->second);
}

TEST(FinancialCalculatorTest, TheSignOfAZeroRateIsKept) {
  // Simple interest on a debt-like negative value: 0 % earns -0, -0 % earns +0.
  const TimeSpan tenDays{TimeUnit::day, 10};
  // -1000 times 0.0 is -0 and -1000 times -0.0 is +0. The two compare equal, so the sign bit has
  // to be read.
  EXPECT_TRUE(std::signbit(FinancialCalculator::computeCompoundBalance(tenDays, -1000, 0.0).growth));
  EXPECT_FALSE(std::signbit(FinancialCalculator::computeCompoundBalance(tenDays, -1000, -0.0).growth));
  // Remembered steps keep the sign too, whichever rate was asked first.
  ValuationSteps steps;
  // 0.0 == -0.0 holds, so a memory that compared rates with == alone would hand one rate the
  // other's step. The second pass asks again once both have been seen.
  for (int pass = 0; pass < 2; ++pass) {
    const CompoundResult atZero = steps.compound(tenDays, 0.0).applyTo(-1000);
    const CompoundResult atMinusZero = steps.compound(tenDays, -0.0).applyTo(-1000);
    EXPECT_EQ(atZero.balance, -1000);
    EXPECT_EQ(atMinusZero.balance, -1000);
    EXPECT_TRUE(std::signbit(atZero.growth)) << pass;
    EXPECT_FALSE(std::signbit(atMinusZero.growth)) << pass;
  }
}

TEST(FinancialCalculatorTest, GrowthPowCompoundsWholeUnitsAndAccruesTheRest) {
  // Exact equality is possible because the function multiplies in this same order.
  EXPECT_EQ(FinancialCalculator::growthPow(1.04, 2.5), 1.04 * 1.04 * 1.02);
  EXPECT_NEAR(FinancialCalculator::growthPow(1.04, 2.5), 1.103232, 1e-15);
  // An exponent below 1 has no whole unit to compound, so the plain power applies.
  EXPECT_EQ(FinancialCalculator::growthPow(1.04, 0.5), std::pow(1.04, 0.5));
  EXPECT_EQ(FinancialCalculator::growthPow(1.6, 2), std::pow(1.6, 2));
  EXPECT_EQ(FinancialCalculator::growthPow(1.6, 2.5), std::pow(1.6, 2.5));
  EXPECT_EQ(FinancialCalculator::growthPow(0.9, 3), 0.9 * 0.9 * 0.9);
  // The limit of 1.5 is included: one whole unit gives 1.5, and half a unit at 50 % adds the
  // factor 1.25.
  EXPECT_EQ(FinancialCalculator::growthPow(1.5, 1.5), 1.5 * 1.25);
  EXPECT_THROW(FinancialCalculator::growthPow(1.04, std::numeric_limits<double>::infinity()), UnsupportedError);
}

TEST(FinancialCalculatorTest, CloseToZeroBelowOneBillionth) {
  // The comparison is strict, so the bound itself does not count as close to zero.
  EXPECT_FALSE(FinancialCalculator::isCloseToZero(1e-9));
  EXPECT_FALSE(FinancialCalculator::isCloseToZero(-1e-9));
  EXPECT_TRUE(FinancialCalculator::isCloseToZero(-9.9e-10));
  EXPECT_TRUE(FinancialCalculator::isCloseToZero(0.0));
  EXPECT_FALSE(FinancialCalculator::isCloseToZero(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace kestrova::engine
