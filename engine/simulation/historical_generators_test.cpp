#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/simulation/historical_dataset_test_support.h"
#include "engine/simulation/historical_dividend_yield_generator.h"
#include "engine/simulation/historical_inflation_generator.h"
#include "engine/simulation/historical_performance_generators.h"
#include "engine/simulation/historical_window_mapping.h"

namespace kestrova::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr int64_t january2001 = 2001 * 12;
constexpr int64_t oneLongBlock = 1'000'000'000;
const DateTime planStart = DateTime::utc(2030, 1, 1);

// A path whose every month reads the one dataset month `source`; its calendar runs on from there.
std::shared_ptr<HistoricalPath> pathOnOneMonth(int64_t source, int64_t prehistoryMonths = 12) {
  return std::make_shared<HistoricalPath>(HistoricalPath::bootstrap(source, 1, 600, 1, prehistoryMonths, 1));
}

// A path that runs through the window of `months` months from January 2001 in one block.
std::shared_ptr<HistoricalPath> pathInOneBlock(int64_t months, int64_t seed = 4) {
  auto path =
      std::make_shared<HistoricalPath>(HistoricalPath::bootstrap(january2001, months, 600, oneLongBlock, 0, seed));
  EXPECT_THAT(path->segmentStarts(), ElementsAre(0));
  return path;
}

TEST(HistoricalWindowMappingTest, CoversTheHistoricalMonthsThatAPeriodTouches) {
  // The path's calendar starts in January 2001 (not a leap year) at the plan's January 2030.
  const HistoricalWindowMapping mapping(pathOnOneMonth(january2001), planStart);
  struct Case {
    DateTime date;
    TimeSpan span;
    int64_t startK, endK;
  };
  const Case cases[] = {
      {DateTime::utc(2030, 2, 28), TimeSpan::month(), 0, 1},        // 30 days back from 28 February reach January
      {DateTime::utc(2030, 3, 31), TimeSpan::month(), 2, 2},        // March has 31 days
      {DateTime::utc(2030, 4, 30), TimeSpan::month(), 2, 3},        // April has 30: back into March
      {DateTime::utc(2030, 6, 15), TimeSpan::quarter(), 2, 5},      // 91 days back from 30 June: 31 March
      {DateTime::utc(2030, 12, 31), {TimeUnit::year, 0.5}, 6, 11},  // 183 days back from 31 December: 1 July
      {DateTime::utc(2030, 12, 31), TimeSpan::year(), 0, 11},
      {DateTime::utc(2031, 12, 31), {TimeUnit::year, 2}, 0, 23},
      {DateTime::utc(2045, 7, 1), TimeSpan::year(), 175, 186},
      {DateTime::utc(2030, 1, 31), TimeSpan::year(), -11, 0},  // into the prehistory
  };
  for (const Case& c : cases) {
    const HistoricalWindow window = mapping.historicalWindow(c.date, c.span);
    EXPECT_EQ(window.startK, c.startK) << c.date.toIso8601String() << " " << c.span.toString();
    EXPECT_EQ(window.endK, c.endK) << c.date.toIso8601String() << " " << c.span.toString();
  }
}

// Generators of one path that count from different plan starts each get their own window of a
// period, asked one after the other.
TEST(HistoricalWindowMappingTest, EachPlanStartGetsItsOwnWindowOnASharedPath) {
  const auto path = pathOnOneMonth(january2001);
  const HistoricalWindowMapping fromPlanStart(path, planStart);
  const HistoricalWindowMapping fromAYearLater(path, DateTime::utc(2031, 1, 1));
  const DateTime end = DateTime::utc(2031, 12, 31);
  for (int round = 0; round < 2; ++round) {
    const HistoricalWindow first = fromPlanStart.historicalWindow(end, TimeSpan::year());
    EXPECT_EQ(first.startK, 12) << "round " << round;
    EXPECT_EQ(first.endK, 23) << "round " << round;
    const HistoricalWindow later = fromAYearLater.historicalWindow(end, TimeSpan::year());
    EXPECT_EQ(later.startK, 0) << "round " << round;
    EXPECT_EQ(later.endK, 11) << "round " << round;
  }
}

// January to December 2001: the stock return is 10 % in May and 0 otherwise, the bond return
// 1 % in August, the dividend yield 2 % every month.
void writeOneYearOfReturns(const TempHistoricalDatasetFolder& temp) {
  std::string text = "YYYY-MM,sp500,bond_10y,sp500_dividend_yield\n";
  for (int month = 1; month <= 12; ++month) {
    text += "2001-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "," + (month == 5 ? "0.1" : "0") +
            "," + (month == 8 ? "0.01" : "0") + ",0.02\n";
  }
  temp.writePerformance(text);
}

TEST(HistoricalPerformanceGeneratorsTest, CapitalGrowthIsTheTotalReturnWithoutTheDividends) {
  const TempHistoricalDatasetFolder temp;
  writeOneYearOfReturns(temp);
  const auto path = pathInOneBlock(12);
  auto dividends = std::make_shared<HistoricalDividendYieldGenerator>(path, planStart, 0.0, temp.folder());
  HistoricalCapitalGrowthRateGenerator stocks({{"sp500", 1.0}}, path, planStart, temp.folder(), dividends);
  HistoricalBondYieldGenerator bonds({{"bond_10y", 1.0}}, path, planStart, temp.folder());

  // Every twelve consecutive path months sample each month of 2001 once: R = 0.10, y = 0.02.
  for (const DateTime& date : {DateTime::utc(2030, 12, 31), DateTime::utc(2057, 4, 30)}) {
    const FinancialAssumption growth = stocks.generate(date, TimeSpan::year());
    EXPECT_EQ(growth.kind, AssumptionKind::capitalGrowthRate);
    // 1.10 / (1 + 0.02 / 12)^12 - 1, about 7.82 %.
    EXPECT_NEAR(growth.annualRate, 1.10 / std::pow(1 + 0.02 / 12, 12) - 1, 1e-12);
    EXPECT_NEAR(growth.annualRate, 0.0782, 5e-5);
    EXPECT_NEAR(dividends->generate(date, TimeSpan::year()).annualRate, 0.02, 1e-15);
    const FinancialAssumption bond = bonds.generate(date, TimeSpan::year());
    EXPECT_EQ(bond.kind, AssumptionKind::bondYield);
    EXPECT_NEAR(bond.annualRate, 0.01, 1e-12);
  }
}

TEST(HistoricalPerformanceGeneratorsTest, AnnualisesTheReturnOverTheWindowsMonths) {
  const TempHistoricalDatasetFolder temp;
  writeOneYearOfReturns(temp);
  const auto path = pathInOneBlock(12);
  const HistoricalBondYieldGenerator bonds({{"bond_10y", 1.0}}, path, planStart, temp.folder());
  const int64_t august = path->anchorMonthIndex() <= january2001 + 7 ? january2001 + 7 - path->anchorMonthIndex()
                                                                     : january2001 + 19 - path->anchorMonthIndex();
  ASSERT_EQ(path->sourceOf(august), january2001 + 7);
  struct Case {
    int64_t startK, endK;
    double rate;
  };
  const Case cases[] = {
      {august, august, std::pow(1.01, 12) - 1},
      {august, august + 1, std::pow(1.01, 6) - 1},
      {august - 2, august + 3, std::pow(1.01, 2) - 1},
      {august + 1, august + 11, 0.0},  // the eleven other months earn nothing
  };
  for (const Case& c : cases) EXPECT_NEAR(bonds.computePortfolioReturn(c.startK, c.endK), c.rate, 1e-12) << c.startK;
  EXPECT_THAT([&] { bonds.computePortfolioReturn(3, 2); },
              ThrowsMessage<ArgumentError>(StrEq("Invalid period: startK must not be after endK")));
}

TEST(HistoricalPerformanceGeneratorsTest, AWindowWhoseProductIsNotPositiveEarnsNothing) {
  const TempHistoricalDatasetFolder temp;
  temp.writePerformance("YYYY-MM,sp500,sp500_dividend_yield\n2001-01,-1.0,0.03\n");
  const auto path = pathOnOneMonth(january2001);
  const HistoricalBondYieldGenerator lost({{"sp500", 1.0}}, path, planStart, temp.folder());
  EXPECT_EQ(lost.computePortfolioReturn(0, 11), 0.0);
}

TEST(HistoricalPerformanceGeneratorsTest, AWindowWithoutDividendYieldsTakesTheFallback) {
  const TempHistoricalDatasetFolder temp;
  temp.writePerformance("YYYY-MM,sp500,sp500_dividend_yield\n2001-01,0.05,0.03\n2001-02,0.01,\n");
  // Every path month reads February 2001, which has no dividend yield.
  const auto path = pathOnOneMonth(january2001 + 1);
  auto dividends = std::make_shared<HistoricalDividendYieldGenerator>(path, planStart, 0.015, temp.folder());
  HistoricalCapitalGrowthRateGenerator stocks({{"sp500", 1.0}}, path, planStart, temp.folder(), dividends);
  const DateTime date = DateTime::utc(2034, 12, 31);
  EXPECT_EQ(dividends->generate(date, TimeSpan::year()).annualRate, 0.015);
  // The fallback yield is taken out of the total return 1.01^12.
  EXPECT_NEAR(stocks.generate(date, TimeSpan::year()).annualRate, std::pow(1.01 / (1 + 0.015 / 12), 12) - 1, 1e-12);
}

// A generator asked for period after period gives each the yield a generator asked for that
// period alone gives: asks that share their date or their span with the one before still get
// their own period's yield. The yield of 2001's month m is m %.
TEST(HistoricalPerformanceGeneratorsTest, EachPeriodGetsItsOwnDividendYield) {
  const TempHistoricalDatasetFolder temp;
  std::string text = "YYYY-MM,sp500,sp500_dividend_yield\n";
  for (int month = 1; month <= 12; ++month) {
    text += "2001-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + ",0," +
            std::to_string(month / 100.0) + "\n";
  }
  temp.writePerformance(text);
  const auto path = pathInOneBlock(12);
  struct Ask {
    DateTime date;
    TimeSpan span;
  };
  const std::vector<Ask> asks{
      {DateTime::utc(2030, 12, 31), TimeSpan::year()},    {DateTime::utc(2030, 12, 31), TimeSpan::month()},
      {DateTime::utc(2030, 11, 30), TimeSpan::month()},   {DateTime::utc(2030, 11, 30), TimeSpan::quarter()},
      {DateTime::utc(2030, 11, 30), TimeSpan::quarter()}, {DateTime::utc(2030, 12, 31), TimeSpan::year()},
  };
  HistoricalDividendYieldGenerator asked(path, planStart, 0.0, temp.folder());
  std::vector<double> yields;
  for (const Ask& ask : asks) {
    const double yield = asked.generate(ask.date, ask.span).annualRate;
    HistoricalDividendYieldGenerator alone(path, planStart, 0.0, temp.folder());
    EXPECT_EQ(yield, alone.generate(ask.date, ask.span).annualRate)
        << ask.date.toIso8601String() << " " << ask.span.toString();
    yields.push_back(yield);
  }
  // Twelve months sample each month of 2001 once: (1 + ... + 12) / 12 %.
  EXPECT_NEAR(yields[0], 0.065, 1e-15);
  // Each ask's period differs from the one before, so a yield kept too long would show.
  for (size_t i = 1; i < 4; ++i) EXPECT_NE(yields[i], yields[i - 1]) << "ask " << i;
}

TEST(HistoricalPerformanceGeneratorsTest, RefusesAMixThatWouldSilentlyEarnNothing) {
  const TempHistoricalDatasetFolder temp;
  temp.writePerformance("YYYY-MM,sp500,bond_10y,t_bill\n2001-01,0.01,,\n2001-02,,0.02,\n");
  const auto path = pathInOneBlock(2);
  struct Case {
    std::vector<InvestmentCombo> combos;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"stock_d1", 1.0}}, "Historical financial performance dataset has no \"stock_d1\" column"},
      {{{"bond_10y", 0.5}, {"t_bill", 0.5}},
       "Historical financial performance dataset has no values in column \"t_bill\""},
      {{{"sp500", 0.5}, {"bond_10y", 0.49}}, "Investment combo weights must sum to 1.0, got 0.99"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { HistoricalBondYieldGenerator(c.combos, path, planStart, temp.folder()); },
                ThrowsMessage<ArgumentError>(StrEq(c.message)));
  }
  // A month without a value inside a column that has values grows by nothing: twelve months
  // sample February six times.
  HistoricalBondYieldGenerator bonds({{"bond_10y", 1.0}}, path, planStart, temp.folder());
  EXPECT_NEAR(bonds.generate(DateTime::utc(2030, 12, 31), TimeSpan::year()).annualRate, std::pow(1.02, 6) - 1, 1e-12);
  EXPECT_THAT([&] { HistoricalDividendYieldGenerator(path, planStart, 0.0, temp.folder()); },
              ThrowsMessage<ArgumentError>(StrEq(
                  "Historical financial performance dataset has no \"sp500_dividend_yield\" column. Regenerate it with "
                  "`make generate-market` in services/finance_engine/tool/python.")));
}

TEST(HistoricalPerformanceGeneratorsTest, StopsWhenTheFileCannotBeRead) {
  const TempHistoricalDatasetFolder temp;
  EXPECT_THAT(
      [&] {
        HistoricalBondYieldGenerator({{"bond_10y", 1.0}}, pathOnOneMonth(january2001), planStart, temp.folder());
      },
      ThrowsMessage<ArgumentError>(HasSubstr("Financial performance data file not found: ")));
}

// December 2000 to February 2001: January's CPI rises 2 %, February's 1 %, and the data end there.
void writeShortCpi(const TempHistoricalDatasetFolder& temp) {
  temp.writeCpi("date,level\n12/01/2000,200\n01/01/2001,204\n02/01/2001,206.04\n");
}

TEST(HistoricalInflationGeneratorTest, FollowsTheSampledMonthsPastTheEndOfTheCpiData) {
  const TempHistoricalDatasetFolder temp;
  writeShortCpi(temp);
  struct Case {
    std::shared_ptr<HistoricalPath> path;
    DateTime date;
    TimeSpan span;
    double rate;
    double index;
  };
  const auto alternating = pathInOneBlock(2, 4);
  // Path months 1 to 552 read each of the two months 276 times.
  const double alternatingIndex = std::pow(1.02 * 1.01, 276);
  const Case cases[] = {
      // Every month reads January 2001: 2 % a month wherever the plan is, 60 years after the data end.
      // The last day of a plan year has seen twelve months of price growth, of sixty-one years 732.
      {pathOnOneMonth(january2001), DateTime::utc(2030, 12, 31), TimeSpan::year(), std::pow(1.02, 12) - 1,
       std::pow(1.02, 12)},
      {pathOnOneMonth(january2001), DateTime::utc(2090, 12, 31), TimeSpan::year(), std::pow(1.02, 12) - 1,
       std::pow(1.02, 732)},
      // A month span ending in a historical February covers two months, annualised as two; the
      // index counts the two months since the plan's start.
      {pathOnOneMonth(january2001), DateTime::utc(2030, 2, 28), TimeSpan::month(), std::pow(1.02, 12) - 1,
       std::pow(1.02, 2)},
      // The year up to path month 0 lies in the prehistory; the index has seen one month.
      {pathOnOneMonth(january2001), DateTime::utc(2030, 1, 31), TimeSpan::year(), std::pow(1.02, 12) - 1, 1.02},
      // The plan's first moment has seen no price growth; the middle of a month rounds to its start.
      {pathOnOneMonth(january2001), planStart, TimeSpan::month(), std::pow(1.02, 12) - 1, 1.0},
      {pathOnOneMonth(january2001), DateTime::utc(2030, 3, 16), TimeSpan::month(), std::pow(1.02, 12) - 1,
       std::pow(1.02, 2)},
      // January and February 2001 in turn: six months of each in a year.
      {alternating, DateTime::utc(2075, 12, 31), TimeSpan::year(), std::pow(1.02 * 1.01, 6) - 1, alternatingIndex},
  };
  for (const Case& c : cases) {
    HistoricalInflationGenerator inflation(c.path, planStart, temp.folder());
    const FinancialAssumption value = inflation.generate(c.date, c.span);
    EXPECT_EQ(value.kind, AssumptionKind::inflation);
    EXPECT_NEAR(value.annualRate, c.rate, 1e-12) << c.date.toIso8601String();
    EXPECT_NEAR(value.cumulativeIndex / c.index, 1.0, 1e-12) << c.date.toIso8601String();
    // Asked again, the same value.
    EXPECT_EQ(inflation.generate(c.date, c.span).annualRate, value.annualRate);
  }
}

TEST(HistoricalInflationGeneratorTest, RefusesASpanWithoutLength) {
  const TempHistoricalDatasetFolder temp;
  writeShortCpi(temp);
  HistoricalInflationGenerator inflation(pathOnOneMonth(january2001), planStart, temp.folder());
  EXPECT_THAT(
      [&] {
        inflation.generate(DateTime::utc(2030, 12, 31), {TimeUnit::year, 0});
      },
      ThrowsMessage<ArgumentError>(HasSubstr("Time span must be positive")));
  const TempHistoricalDatasetFolder missing;
  EXPECT_THAT([&] { HistoricalInflationGenerator(pathOnOneMonth(january2001), planStart, missing.folder()); },
              ThrowsMessage<ArgumentError>(HasSubstr("CPI data file not found: ")));
}

}  // namespace
}  // namespace kestrova::engine
