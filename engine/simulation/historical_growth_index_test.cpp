/*
 * Checks the growth and dividend yield indexes against products, sums and counts worked out by
 * hand. The tests share one six-month dataset that holds the awkward inputs: blank cells, a month
 * with no row, and returns of -100 % and below, which make factors zero or negative. Those for a
 * dataset without rows or without yields parse their own short texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/errors.h"
#include "engine/simulation/historical_dataset_test_support.h"
#include "engine/simulation/historical_dividend_yield_index.h"
#include "engine/simulation/historical_growth_index.h"

namespace kestrova::engine {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Months are numbered year * 12 plus the month counted from 0, so January 2000 is 2000 * 12 + 0 =
// 24000.
constexpr int64_t january2000 = 24000;

// January to June 2000; March has no row at all.
const FinancialPerformanceDataset& dataset() {
  // Parsed on the first call and then shared read-only. The April and May rows stop before the
  // dividend column, so only January, February and June have a yield.
  static const FinancialPerformanceDataset data = FinancialPerformanceDataset::parse(
      "YYYY-MM,sp500,bond_10y,sp500_dividend_yield\n"
      "2000-01,0.04,,0.02\n"
      "2000-02,0.04,0.02,0.04\n"
      "2000-04,-1.0,0.0\n"
      "2000-05,-1.5,-0.5\n"
      "2000-06,-3.0,0.0,0.03\n");
  return data;
}

TEST(WeightedMonthlyGrowthIndexTest, MultipliesTheWeightedMonthlyFactors) {
  const std::vector<InvestmentCombo> mix{{"sp500", 0.5}, {"bond_10y", 0.5}};
  const WeightedMonthlyGrowthIndex index = WeightedMonthlyGrowthIndex::build(dataset(), mix);
  EXPECT_EQ(index.firstMonthIndex, january2000);
  EXPECT_EQ(index.lastMonthIndex, january2000 + 5);
  // Six months, March included although it has no row, plus the leading entry 0.
  EXPECT_EQ(index.logSums.size(), 7u);
  // Factors: January 1 + 0.5 * 0.04 = 1.02 (no bond value); February 1 + 0.02 + 0.01 = 1.03;
  // March 1 (no row); April 1 - 0.5 = 0.5; May 1 - 0.75 - 0.25 = 0; June 1 - 1.5 = -0.5.
  struct Case {
    int64_t first, last;
    double product;
  };
  // June alone gives -0.5 although May's factor is 0: zeros are counted rather than multiplied in,
  // so May's affects only ranges that contain May.
  const Case cases[] = {
      {january2000, january2000, 1.02},
      {january2000 + 1, january2000 + 1, 1.03},
      {january2000, january2000 + 1, 1.02 * 1.03},
      {january2000 + 2, january2000 + 2, 1.0},
      {january2000 + 3, january2000 + 3, 0.5},
      {january2000 + 3, january2000 + 4, 0.0},  // a zero month
      {january2000 + 5, january2000 + 5, -0.5},
      {january2000 - 12, january2000 - 1, 1.0},  // before the data
      {january2000 + 6, january2000 + 30, 1.0},  // after the data
      {january2000 - 3, january2000, 1.02},      // clamped to the data
      {january2000 + 1, january2000, 1.0},       // an empty range
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(index.cumulativeGrowthFactor(c.first, c.last), c.product, 1e-12) << c.first << ".." << c.last;
  }
}

TEST(WeightedMonthlyGrowthIndexTest, TwoNegativeMonthsGiveAPositiveProduct) {
  // sp500 alone: April 0, May -0.5, June -2.
  const std::vector<InvestmentCombo> stocks{{"sp500", 1.0}};
  const WeightedMonthlyGrowthIndex index = WeightedMonthlyGrowthIndex::build(dataset(), stocks);
  EXPECT_NEAR(index.cumulativeGrowthFactor(january2000 + 4, january2000 + 4), -0.5, 1e-12);
  EXPECT_NEAR(index.cumulativeGrowthFactor(january2000 + 4, january2000 + 5), 1.0, 1e-12);
  // The comparison can be exact because a range with a zero month returns 0 before an exponential
  // is taken.
  EXPECT_EQ(index.cumulativeGrowthFactor(january2000 + 3, january2000 + 5), 0.0);
}

TEST(WeightedMonthlyGrowthIndexTest, AColumnTheFileLacksContributesNothing) {
  const std::vector<InvestmentCombo> mix{{"sp500", 0.5}, {"stock_d1", 0.5}};
  const WeightedMonthlyGrowthIndex index = WeightedMonthlyGrowthIndex::build(dataset(), mix);
  // 1 + 0.5 * 0.04 = 1.02: the missing column's weight is dropped, not shifted to sp500.
  EXPECT_NEAR(index.cumulativeGrowthFactor(january2000, january2000), 1.02, 1e-12);
}

TEST(WeightedMonthlyGrowthIndexTest, RefusesADatasetWithoutRows) {
  // A header alone parses without an error; it is build that refuses the result.
  const FinancialPerformanceDataset empty = FinancialPerformanceDataset::parse("YYYY-MM,sp500\n");
  const std::vector<InvestmentCombo> stocks{{"sp500", 1.0}};
  EXPECT_THAT([&] { WeightedMonthlyGrowthIndex::build(empty, stocks); },
              ThrowsMessage<StateError>(StrEq("Historical financial performance dataset is empty")));
}

TEST(MonthlyDividendYieldIndexTest, CountsAndSumsTheMonthsWithAValue) {
  const MonthlyDividendYieldIndex index = MonthlyDividendYieldIndex::build(dataset());
  struct Case {
    int64_t first, last;
    int64_t count;
    double sum;
  };
  // The whole range finds three yields, 0.02 + 0.04 + 0.03 = 0.09, while February to May finds
  // only February's 0.04. A range that starts before the data is cut back to January.
  const Case cases[] = {
      {january2000, january2000 + 5, 3, 0.09},    {january2000 + 1, january2000 + 4, 1, 0.04},
      {january2000 + 2, january2000 + 4, 0, 0.0}, {january2000 - 5, january2000, 1, 0.02},
      {january2000 + 6, january2000 + 9, 0, 0.0},
  };
  for (const Case& c : cases) {
    const MonthlyDividendYieldIndex::Aggregate aggregate = index.aggregate(c.first, c.last);
    EXPECT_EQ(aggregate.count, c.count) << c.first << ".." << c.last;
    EXPECT_NEAR(aggregate.sum, c.sum, 1e-12) << c.first << ".." << c.last;
  }
}

TEST(MonthlyDividendYieldIndexTest, IsEmptyWithoutTheColumnOrItsValues) {
  for (const char* text : {"YYYY-MM,sp500\n2000-01,0.01\n", "YYYY-MM,sp500,sp500_dividend_yield\n2000-01,0.01,\n"}) {
    const MonthlyDividendYieldIndex index = MonthlyDividendYieldIndex::build(FinancialPerformanceDataset::parse(text));
    // The dataset has a row for January 2000, yet the index keeps its default months 0 to -1, so
    // the query for that very month counts nothing.
    EXPECT_EQ(index.lastMonthIndex, -1) << text;
    EXPECT_EQ(index.aggregate(january2000, january2000).count, 0) << text;
  }
}

}  // namespace
}  // namespace kestrova::engine
