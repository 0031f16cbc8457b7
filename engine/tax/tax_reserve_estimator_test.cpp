/*
 * Checks which settled years move the estimator's rate, and what reserve that rate gives once
 * withholding is taken off.
 */
#include "engine/tax/tax_reserve_estimator.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(TaxReserveEstimatorTest, SettledYearsReplaceTheRateWithinLimits) {
  TaxReserveEstimator estimator;
  EXPECT_EQ(estimator.rate, 0.22);
  EXPECT_FALSE(estimator.settled);

  estimator.recordSettledYear(100'000, 15'000);
  EXPECT_DOUBLE_EQ(estimator.rate, 0.15);
  EXPECT_TRUE(estimator.settled);

  estimator.recordSettledYear(1'000, 900);  // the latest year counts alone, capped at 0.6
  EXPECT_EQ(estimator.rate, 0.6);

  estimator.recordSettledYear(1'000, 0);
  EXPECT_EQ(estimator.rate, 0.0);
  // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(estimator.rate));
}

TEST(TaxReserveEstimatorTest, UnusableYearsChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each pair breaks one condition: a basis of 0 or below, a negative tax, or a value that is not
  // finite.
  const struct {
    double basis, tax;
  } cases[] = {{0, 100}, {-5, 1}, {100, -1}, {nan, 1}, {100, nan}, {inf, 1}, {100, inf}};
  for (const auto& c : cases) {
    // A fresh estimator per pair keeps one wrongly accepted year from spoiling the next check.
    TaxReserveEstimator estimator;
    estimator.recordSettledYear(c.basis, c.tax);
    EXPECT_EQ(estimator.rate, 0.22) << c.basis << " " << c.tax;
    EXPECT_FALSE(estimator.settled);
  }
}

TEST(TaxReserveEstimatorTest, ReserveIsTheUnwithheldTaxWithAMargin) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TaxReserveEstimator estimator;
  EXPECT_EQ(estimator.reserveFor(50'000, 5'000), (50'000 * 0.22 - 5'000) * 1.1);
  // Withholding that is not finite counts as 0, so the full 11,000 is reserved with its margin:
  // 12,100.
  EXPECT_EQ(estimator.reserveFor(50'000, nan), 50'000 * 0.22 * 1.1);
  EXPECT_EQ(estimator.reserveFor(50'000, 11'000), 0.0);  // withholding covers the estimate
  EXPECT_EQ(estimator.reserveFor(-2'000, 0), 0.0);       // net capital losses
  EXPECT_EQ(estimator.reserveFor(nan, 0), 0.0);

  estimator.recordSettledYear(1'000, 0);
  EXPECT_EQ(estimator.reserveFor(50'000, 0), 0.0);
}

}  // namespace
}  // namespace kestrova::engine
