#include "engine/runner/settlement/settlement_search.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrova::engine {
namespace {

// Runs the search against `taxOfPayment` as a settlement would, without withholding or a
// surcharge: each pass pays the estimate. The number of passes, or 0 when it does not converge.
int passesToSettle(SettlementSearch& search, const std::function<double(double)>& taxOfPayment) {
  while (search.beginPass()) {
    if (search.settlesWith(taxOfPayment(search.estimate))) return search.iteration;
  }
  return 0;
}

// Taxes whose fixed points are worked out by hand. A linear tax is met by the first secant step:
// tax 1000 + 0.25 p settles where p = 1000 / 0.75.
TEST(SettlementSearchTest, SettlesWhereTheTaxEqualsTheTaxOfItsOwnPayment) {
  struct Case {
    const char* name;
    double withholding;
    std::function<double(double)> tax;
    double settled;
    int passes;
  };
  const Case cases[] = {
      {"no tax on the payment", 0, [](double) { return 1000.0; }, 1000, 1},
      {"a quarter of the payment taxed", 0, [](double p) { return 1000 + 0.25 * p; }, 1000 / 0.75, 2},
      // The withholding stands for the estimate before the first: (400, 600) lies off the line of
      // residuals 1000 - 0.75 p, so the first step misses and the second meets it.
      {"withholding as the estimate before", 400, [](double p) { return 1000 + 0.25 * p; }, 1000 / 0.75, 3},
      {"half of the payment taxed", 0, [](double p) { return 200 + 0.5 * p; }, 400, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettlementSearch search = SettlementSearch::from(c.tax(0), c.withholding);
    EXPECT_EQ(passesToSettle(search, c.tax), c.passes);
    EXPECT_NEAR(search.estimate, c.settled, 0.005);
    EXPECT_NEAR(search.liability, c.settled, 0.005);
    EXPECT_FALSE(search.settlingOnCover);
  }
}

// One step from the first pass, whose secant runs through (withholding, first tax - withholding):
// next = e - (e - w) r / (r - r0). A flat secant, or one that points below 0, steps to the tax of
// the funding instead.
TEST(SettlementSearchTest, TheFirstStepRunsFromTheWithholding) {
  struct Case {
    const char* name;
    double firstLiability;
    double withholding;
    double recomputed;
    double next;
  };
  const Case cases[] = {
      // r0 = 600, r = 250: 1000 + 600 * 250 / 350.
      {"withholding below the tax", 1000, 400, 1250, 1000 + 600.0 * 250 / 350},
      // r0 = 1000, r = 500: 1000 + 1000 * 500 / 500.
      {"nothing withheld", 1000, 0, 1500, 2000},
      // r0 = 600 = r.
      {"a flat secant", 1000, 400, 1600, 1600},
      // r0 = 1000, r = 2000: 1000 - 1000 * 2000 / 1000 is below 0.
      {"a step below 0", 1000, 0, 3000, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettlementSearch search = SettlementSearch::from(c.firstLiability, c.withholding);
    ASSERT_TRUE(search.beginPass());
    EXPECT_FALSE(search.settlesWith(c.recomputed));
    EXPECT_EQ(search.iteration, 2);
    EXPECT_NEAR(search.estimate, c.next, 1e-9);
    EXPECT_EQ(search.liability, c.recomputed);
  }
}

// A tax that falls below 1100 once the payment reaches 1100 has no fixed point: the search runs
// out of passes, then settles on the least payment tried whose tax it covered, which lies at
// 1100 or above, and no lower than where the tax drops.
TEST(SettlementSearchTest, SettlesOnTheLeastCoveringPaymentWhenTheTaxHasNoFixedPoint) {
  const auto tax = [](double p) { return p < 1100 ? 1200.0 : 1050.0; };
  SettlementSearch search = SettlementSearch::from(tax(0), 0);
  double leastCovered = 1e9;
  int passes = 0;
  while (search.beginPass()) {
    ++passes;
    const double estimate = search.estimate;
    const double recomputed = tax(estimate);
    if (search.settlesWith(recomputed)) break;
    if (recomputed < estimate && estimate < leastCovered) leastCovered = estimate;
  }
  EXPECT_EQ(passes, SettlementSearch::maxIterations + 1);
  EXPECT_TRUE(search.settlingOnCover);
  EXPECT_EQ(search.iteration, SettlementSearch::maxIterations + 1);
  EXPECT_DOUBLE_EQ(search.estimate, leastCovered);
  EXPECT_GE(search.estimate, 1100);
  EXPECT_LE(search.estimate, 1200);
  EXPECT_DOUBLE_EQ(search.liability, 1050);
}

// Without a covering payment, and once the pass on it has been made, the search ends unsettled.
TEST(SettlementSearchTest, EndsUnsettledPastTheLastPassWithoutACover) {
  SettlementSearch noCover = SettlementSearch::from(100, 0);
  noCover.iteration = SettlementSearch::maxIterations + 1;
  EXPECT_FALSE(noCover.beginPass());

  SettlementSearch covered = SettlementSearch::from(100, 0);
  covered.iteration = SettlementSearch::maxIterations + 1;
  covered.coveringEstimate = 150;
  ASSERT_TRUE(covered.beginPass());
  EXPECT_EQ(covered.estimate, 150);
  EXPECT_TRUE(covered.settlesWith(120));
  EXPECT_FALSE(covered.beginPass());
}

}  // namespace
}  // namespace kestrova::engine
