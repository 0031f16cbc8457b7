/*
 * Checks the point count, the rounding and the index conversions of a grid, then the same grid
 * walked from either end. Values are compared exactly, since equal candidates must be equal
 * doubles however they were reached.
 */
#include "engine/solver/solver_grid.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(SolverGridTest, CountsThePointsOfADomainDespiteRounding) {
  struct Case {
    SolverDomain domain;
    int64_t count;
  };
  // 0 to 15000 by 100 is 150 steps and so 151 points. 1000 to 1250 by 100 is 2.5 steps, cut to 2,
  // which leaves 1000, 1100 and 1200.
  const Case cases[] = {
      {{0, 15000, 100}, 151}, {{0, 0.15, 0.001}, 151},
      {{0, 0.5, 0.005}, 101}, {{1000, 1250, 100}, 3},  // the maximum is off the grid
      {{5, 5, 1}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SolverGrid(c.domain).count(), c.count) << c.domain.max << " by " << c.domain.step;
}

TEST(SolverGridTest, RoundsValuesToTwoDecimalsBelowTheStep) {
  struct Case {
    double step;
    int decimals;
  };
  // 0.005 and 0.001 both start at the third decimal, so they share 5 decimals.
  for (const Case& c : {Case{250, 2}, Case{1, 2}, Case{0.5, 3}, Case{0.01, 4}, Case{0.005, 5}, Case{0.001, 5}}) {
    EXPECT_EQ(SolverGrid(SolverDomain{0, 1000, c.step}).decimals(), c.decimals) << c.step;
  }
}

TEST(SolverGridTest, ValuesAreComputedFromTheIndexAndRounded) {
  const SolverGrid dollars(SolverDomain{0, 15000, 100});
  EXPECT_EQ(dollars.valueAt(0), 0.0);
  EXPECT_EQ(dollars.valueAt(1), 100.0);
  EXPECT_EQ(dollars.valueAt(150), 15000.0);

  // 9 × 0.001 is 0.009000000000000001 in binary arithmetic.
  const SolverGrid rates(SolverDomain{0, 0.15, 0.001});
  EXPECT_EQ(rates.valueAt(9), 0.009);
  EXPECT_EQ(rates.valueAt(43), 0.043);
  EXPECT_EQ(rates.valueAt(150), 0.15);
}

TEST(SolverGridTest, AnyValueMapsToTheNearestGridPoint) {
  const SolverGrid grid(SolverDomain{1000, 16000, 100});
  struct Case {
    double value;
    int64_t index;
  };
  // 1149.9 lies 1.499 steps above the minimum and goes to 1; 1150 lies 1.5 steps above it, and the
  // tie goes up to 2. -5000 and 99999 are clamped to the ends.
  for (const Case& c : {Case{1000, 0}, Case{1149.9, 1}, Case{1150, 2}, Case{4300, 33}, Case{-5000, 0}, Case{16000, 150},
                        Case{99999, 150}}) {
    EXPECT_EQ(grid.indexOf(c.value), c.index) << c.value;
  }
}

TEST(SolverGridTest, ADomainWithoutPointsIsRefused) {
  // Crossed ends give a span of -5 steps.
  EXPECT_THROW(SolverGrid(SolverDomain{10, 5, 1}), ArgumentError);
  EXPECT_THROW(SolverGrid(SolverDomain{0, 10, 0}), ArgumentError);
}

TEST(OrientedSolverGridTest, MinimisingSearchesDownFromTheMaximum) {
  const OrientedSolverGrid grid(SolverGrid(SolverDomain{0, 15000, 100}), SolverObjective::minFeasible);
  EXPECT_EQ(grid.valueAt(0), 15000.0);
  EXPECT_EQ(grid.valueAt(1), 14900.0);
  EXPECT_EQ(grid.valueAt(150), 0.0);
  // 37 becomes 150 - 37 = 113, and 113 becomes 37 again.
  EXPECT_EQ(grid.gridIndexOf(grid.gridIndexOf(37)), 37);
  EXPECT_EQ(grid.searchIndexOf(14900), 1);
  // -100 is clamped to grid index 0, which is the last search index here.
  EXPECT_EQ(grid.searchIndexOf(-100), 150);
}

TEST(OrientedSolverGridTest, MaximisingSearchesUpFromTheMinimum) {
  const OrientedSolverGrid grid(SolverGrid(SolverDomain{0, 15000, 100}), SolverObjective::maxFeasible);
  EXPECT_EQ(grid.valueAt(0), 0.0);
  EXPECT_EQ(grid.valueAt(150), 15000.0);
  // The same value has search index 1 when minimising.
  EXPECT_EQ(grid.searchIndexOf(14900), 149);
}

}  // namespace
}  // namespace kestrova::engine
