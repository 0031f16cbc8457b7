#include "engine/tax/tax_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrova::engine {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const std::vector<TaxBracket> ordinary{{0.10, 10000.0}, {0.20, 40000.0}, {0.30, std::nullopt}};
const std::vector<TaxBracket> preferential{{0.0, 40000.0}, {0.15, 400000.0}, {0.20, std::nullopt}};

TEST(TaxMathTest, ProgressiveTaxFillsBracketsInOrder) {
  struct Case {
    double amount;
    double tax;
  };
  for (const Case& c :
       {Case{50000, 10000}, Case{10000, 1000}, Case{25000, 4000}, Case{0, 0}, Case{-5000, 0}, Case{nan, 0}}) {
    EXPECT_DOUBLE_EQ(computeProgressiveTax(ordinary, c.amount), c.tax) << c.amount;
  }
  EXPECT_EQ(computeProgressiveTax({}, 50000), 0);
}

TEST(TaxMathTest, ProgressiveTaxWithoutOpenTopTaxesNothingAboveLastBound) {
  const std::vector<TaxBracket> capped{{0.10, 10000.0}, {0.20, 40000.0}};
  EXPECT_DOUBLE_EQ(computeProgressiveTax(capped, 90000), 7000);
}

TEST(TaxMathTest, PreferentialIncomeStacksOnOrdinaryIncome) {
  // 5,000 fills the 0 % bracket above 35,000, the rest falls into 15 %.
  EXPECT_DOUBLE_EQ(computePreferentialIncomeTax(preferential, 10000, 35000), 750);
  EXPECT_DOUBLE_EQ(computePreferentialIncomeTax(preferential, 10000, 500000), 2000);
  EXPECT_DOUBLE_EQ(computePreferentialIncomeTax(preferential, 400000, 20000), 0.15 * 360000 + 0.20 * 20000);
  EXPECT_DOUBLE_EQ(computePreferentialIncomeTax(preferential, 30000, 0), 0);
  EXPECT_EQ(computePreferentialIncomeTax(preferential, 0, 35000), 0);
  EXPECT_EQ(computePreferentialIncomeTax(preferential, -100, 35000), 0);
  EXPECT_EQ(computePreferentialIncomeTax({}, 10000, 35000), 0);
}

TEST(TaxMathTest, PreferentialIncomeWithBoundedBracketsLeavesTheExcessUntaxed) {
  const std::vector<TaxBracket> capped{{0.10, 1000.0}};
  EXPECT_DOUBLE_EQ(computePreferentialIncomeTax(capped, 5000, 500), 50);
}

TEST(TaxMathTest, PreferentialIncomeKeepsNan) {
  EXPECT_TRUE(std::isnan(computePreferentialIncomeTax(preferential, nan, 35000)));
  EXPECT_TRUE(std::isnan(computePreferentialIncomeTax(preferential, 1000, nan)));
}

TEST(TaxMathTest, MarginalRateComparesWholeNumbers) {
  struct Case {
    double amount;
    double rate;
  };
  for (const Case& c :
       {Case{10000, 0.10}, Case{10000.5, 0.10}, Case{10001, 0.20}, Case{-50, 0.10}, Case{40000.99, 0.20},
        Case{1e300, 0.30}, Case{infinity, 0.30}, Case{-infinity, 0.30}, Case{nan, 0.30}}) {
    EXPECT_EQ(findMarginalRate(ordinary, c.amount), c.rate) << c.amount;
  }
  EXPECT_EQ(findMarginalRate({}, 5000), 0);
  // Above every bound of a capped list: the last bracket's rate.
  const std::vector<TaxBracket> capped{{0.10, 10000.0}, {0.20, 40000.0}};
  EXPECT_EQ(findMarginalRate(capped, 90000), 0.20);
  // A fractional bound is rounded down too.
  EXPECT_EQ(findMarginalRate(std::vector<TaxBracket>{{0.10, 100.7}, {0.20, std::nullopt}}, 100.9), 0.10);
}

}  // namespace
}  // namespace kestrova::engine
