/*
 * Checks the historical dataset code from text splitting up to the month range of a scenario. The
 * parser tests pass literal text, while the folder and extent tests write files into temporary
 * folders, because those requests go through the process-wide cache. Months are mostly given as
 * offsets from January 2000. The tables of cases print their input or flags on a failure, so that
 * the failing row can be told.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/errors.h"
#include "engine/simulation/historical_cpi_dataset.h"
#include "engine/simulation/historical_csv.h"
#include "engine/simulation/historical_dataset_extent.h"
#include "engine/simulation/historical_dataset_test_support.h"
#include "engine/simulation/historical_performance_dataset.h"
#include "engine/simulation/investment_combo.h"

namespace kestrova::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// A month index is year * 12 + month - 1, so January 2000 is 2000 * 12 + 0 = 24000; adding 1 gives
// February 2000, and subtracting 1 gives December 1999.
constexpr int64_t january2000 = 24000;

TEST(HistoricalCsvTest, SplitsLinesAtEveryKindOfBreak) {
  // Each kind of break occurs once. If CR LF counted as two breaks, an empty line would appear
  // between "b" and "c".
  EXPECT_THAT(splitTextLines("a\nb\r\nc\rd"), ElementsAre("a", "b", "c", "d"));
  EXPECT_THAT(splitTextLines("a\n\nb\n"), ElementsAre("a", "", "b"));
  EXPECT_TRUE(splitTextLines("").empty());
}

TEST(HistoricalCsvTest, SplitsFieldsWithQuotes) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  // The empty line gives one empty field rather than none, so a reader may look at the first field
  // without checking the count.
  const Case cases[] = {
      {"", {""}},
      {"a,b", {"a", "b"}},
      {" a , b ", {" a ", " b "}},  // never trimmed
      {"a,", {"a", ""}},
      {R"("01/01/2000","1,234.5")", {"01/01/2000", "1,234.5"}},  // a quoted comma stays
      {R"(a""b,c)", {"ab", "c"}},                                // an escaped quote adds nothing
      {R"("open,field)", {"open,field"}},                        // quoted to the end of the line
  };
  for (const Case& c : cases) EXPECT_EQ(splitCsvLine(c.line), c.fields) << c.line;
}

TEST(CpiDatasetTest, ReadsRowsAfterTheHeader) {
  // The first line is always the header, even when it looks like a row.
  const CpiDataset cpi = CpiDataset::parse(
      "01/01/1999,99\r\n"
      "01/15/2000,170\r\n"
      "  \r\n"
      "01/31/2000,171\r\n"
      "\"02/01/2000\",\" 172.5 \"\r\n"
      "03/01/2000,n/a\r\n"
      "04/01/2000\r\n"
      "12/01/1999,169,ignored");
  // Three months have a level: the March row has no number, the April row has a single field, and
  // the blank row is skipped. December 1999 stands last in the text yet comes first here, since
  // the months are sorted, and its third field is ignored.
  EXPECT_THAT(cpi.monthIndices, ElementsAre(january2000 - 1, january2000, january2000 + 1));
  // The first row of a month gives its level; both dates keep their own.
  EXPECT_EQ(cpi.levelForMonthIndex(january2000), 170.0);
  // The quotes are dropped by the field splitter and the spaces around 172.5 by the number reader.
  EXPECT_EQ(cpi.levelForMonthIndex(january2000 + 1), 172.5);
  EXPECT_EQ(cpi.levelOn(DateTime::utc(2000, 1, 31)), 171.0);
  EXPECT_EQ(cpi.levelOn(DateTime::utc(2000, 1, 15)), 170.0);
  EXPECT_EQ(cpi.levelForMonthIndex(january2000 + 2), std::nullopt);  // "n/a" is skipped
  EXPECT_EQ(cpi.levelForMonthIndex(23988), std::nullopt);            // January 1999 was the header
  // The dates count rows, not months: one in December 1999, two in January 2000 and one in
  // February 2000.
  EXPECT_EQ(cpi.dates.size(), 4u);
  EXPECT_EQ(cpi.minDate(), DateTime::utc(1999, 12, 1));
  EXPECT_EQ(cpi.maxDate(), DateTime::utc(2000, 2, 1));
}

TEST(CpiDatasetTest, FailsOnAnEmptyFileAndOnBadDates) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A date that does not split into three parts is quoted whole, and the trailing "/" fails
  // because it adds a fourth, empty part. "Jan/01/2000" does have three parts, so it gets as far
  // as the integer reader, whose message names only the part "Jan".
  const Case cases[] = {
      {"", "CPI CSV file is empty"},
      {"date,level\n2000-01-01,170", "Invalid CPI date format: 2000-01-01 (expected MM/DD/YYYY)"},
      // A row with a bad date and a bad level fails on its date.
      {"date,level\n01/2000,n/a", "Invalid CPI date format: 01/2000 (expected MM/DD/YYYY)"},
      {"date,level\n01/01/2000/,170", "Invalid CPI date format: 01/01/2000/ (expected MM/DD/YYYY)"},
      {"date,level\nJan/01/2000,170", "Invalid integer: \"Jan\""},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { CpiDataset::parse(c.text); }, ThrowsMessage<FormatError>(StrEq(c.message))) << c.text;
  }
}

TEST(CpiDatasetTest, FindsTheNearestMonthWithALevel) {
  // January, February, then a gap until May 2000.
  const CpiDataset cpi = CpiDataset::parse("date,level\n01/01/2000,1\n02/01/2000,2\n05/01/2000,5\n");
  struct Case {
    int64_t asked;
    int64_t nearest;
  };
  // The search goes back in time rather than to the closest month: January + 3 is April, one month
  // from May and two from February, yet the answer is February.
  const Case cases[] = {
      {january2000 - 7, january2000},                                           // before the first month
      {january2000, january2000},          {january2000 + 2, january2000 + 1},  // inside the gap: the month before it
      {january2000 + 3, january2000 + 1},  {january2000 + 4, january2000 + 4},
      {january2000 + 90, january2000 + 4},  // after the last month
  };
  for (const Case& c : cases) EXPECT_EQ(cpi.findNearestMonthIndex(c.asked), c.nearest) << c.asked;
  // A header without rows is not an error; it gives a dataset without months.
  EXPECT_EQ(CpiDataset::parse("date,level\n").findNearestMonthIndex(january2000), std::nullopt);
}

TEST(FinancialPerformanceDatasetTest, ReadsColumnsAndMonths) {
  const FinancialPerformanceDataset dataset = FinancialPerformanceDataset::parse(
      "YYYY-MM,sp500,bond_10y,t_bill\n"
      "2000-03,0.03,0.01\n"  // t_bill missing at the end of the row
      "\n"
      "2000-01, 0.01 ,,x,extra\n"
      "2000-05\n"            // a month without values still counts
      "2000-01,0.5,0.2\n");  // a repeated month: the later values win where it has them
  // One entry for each row, sorted by month, so the repeated January 2000 appears twice.
  EXPECT_THAT(dataset.monthIndices, ElementsAre(january2000, january2000, january2000 + 2, january2000 + 4));
  EXPECT_EQ(dataset.minDate(), DateTime::utc(2000, 1, 1));
  EXPECT_EQ(dataset.maxDate(), DateTime::utc(2000, 5, 1));
  using Values = std::vector<std::optional<double>>;
  // A series has one slot for each calendar month from the first to the last, here January to May.
  // February and April have no row and stay empty, as does May, whose row has no values. January
  // holds 0.5 from the later of its two rows.
  EXPECT_EQ(*dataset.series("sp500"), (Values{0.5, std::nullopt, 0.03, std::nullopt, std::nullopt}));
  // The first January row leaves this field empty, and the later one supplies 0.2.
  EXPECT_EQ(*dataset.series("bond_10y"), (Values{0.2, std::nullopt, 0.01, std::nullopt, std::nullopt}));
  // Five empty slots: "x" is not a number, and the other rows have no t_bill field. The column is
  // in the header, so its series exists, whereas stock_d1 is not in the header and gives a null
  // pointer.
  EXPECT_EQ(*dataset.series("t_bill"), (Values(5)));
  EXPECT_EQ(dataset.series("stock_d1"), nullptr);
  EXPECT_TRUE(dataset.hasValues("sp500"));
  EXPECT_FALSE(dataset.hasValues("t_bill"));
  EXPECT_FALSE(dataset.hasValues("stock_d1"));
}

TEST(FinancialPerformanceDatasetTest, FailsOnAnEmptyFileABadHeaderAndBadMonths) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The first header cell must match exactly, so even a leading space fails. As with CPI dates, a
  // month of the wrong shape is quoted whole, and a part that is not an integer is named by
  // itself.
  const Case cases[] = {
      {"", "Financial performance CSV file is empty"},
      {" YYYY-MM,sp500\n2000-01,0.01", "Financial performance CSV must start with YYYY-MM header"},
      {"Month,sp500\n2000-01,0.01", "Financial performance CSV must start with YYYY-MM header"},
      {"YYYY-MM,sp500\n2000/01,0.01", "Invalid date format: 2000/01 (expected YYYY-MM)"},
      {"YYYY-MM,sp500\n2000-01-01,0.01", "Invalid date format: 2000-01-01 (expected YYYY-MM)"},
      {"YYYY-MM,sp500\n2000-Jan,0.01", "Invalid integer: \"Jan\""},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { FinancialPerformanceDataset::parse(c.text); }, ThrowsMessage<FormatError>(StrEq(c.message)))
        << c.text;
  }
}

TEST(HistoricalDatasetFolderTest, NamesTheMissingFile) {
  const TempHistoricalDatasetFolder temp;
  // The folder exists but nothing was written to it, so each request fails on its own file and
  // names the full path.
  EXPECT_THAT([&] { temp.folder().cpi(); },
              ThrowsMessage<ArgumentError>(StrEq("CPI data file not found: " + temp.path() + "/dataset/cpi_data.csv")));
  EXPECT_THAT([&] { temp.folder().performance(); },
              ThrowsMessage<ArgumentError>(StrEq("Financial performance data file not found: " + temp.path() +
                                                 "/dataset/financial_performance_data.csv")));
  // A trailing "/" is not doubled, and blank text means the default folder.
  EXPECT_THAT([&] { HistoricalDatasetFolder(" " + temp.path() + "/ ").cpi(); },
              ThrowsMessage<ArgumentError>(StrEq("CPI data file not found: " + temp.path() + "/dataset/cpi_data.csv")));
  EXPECT_EQ(HistoricalDatasetFolder("  ").path(), HistoricalDatasetFolder().path());
}

TEST(HistoricalDatasetFolderTest, KeepsNothingOfAFailedReadAndReadsEachFileOnce) {
  const TempHistoricalDatasetFolder temp;
  // The first row is good and the second is not, so the failure comes after part of the file has
  // been read.
  temp.writeCpi("date,level\n01/01/2000,170\n2000-02-01,171\n");
  EXPECT_THAT([&] { temp.folder().cpi(); }, ThrowsMessage<FormatError>(HasSubstr("Invalid CPI date format")));
  // The same failure again: nothing of the first attempt was kept.
  EXPECT_THAT([&] { temp.folder().cpi(); }, ThrowsMessage<FormatError>(HasSubstr("Invalid CPI date format")));

  temp.writeCpi("date,level\n01/01/2000,170\n02/01/2000,171\n");
  const auto first = temp.folder().cpi();
  EXPECT_EQ(first->monthIndices.size(), 2u);
  // Once read, the data are shared, and a change of the file is not seen.
  temp.writeCpi("date,level\n01/01/2000,170\n");
  // This compares pointers, not contents: the very same object must come back although the file
  // now has one row less.
  EXPECT_EQ(temp.folder().cpi(), first);
}

TEST(HistoricalDatasetFolderTest, ThreadsAskingAtOnceShareOneReading) {
  const TempHistoricalDatasetFolder temp;
  temp.writePerformance("YYYY-MM,sp500,bond_10y\n2000-01,0.01,0.02\n");
  const std::vector<InvestmentCombo> mix{{"sp500", 0.6}, {"bond_10y", 0.4}};
  const std::vector<InvestmentCombo> sameMixReordered{{"bond_10y", 0.4}, {"sp500", 0.6}};
  std::vector<std::shared_ptr<const WeightedMonthlyGrowthIndex>> indices(8);
  {
    // The threads join when this vector is destroyed at the end of the block, so all eight results
    // are in place before they are read. Each thread writes only its own slot of a vector that is
    // not resized, so the writes need no lock.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < indices.size(); ++i) {
      threads.emplace_back(
          [&, i] { indices[i] = temp.folder().weightedGrowthIndex(i % 2 == 0 ? mix : sameMixReordered); });
    }
  }
  for (const auto& index : indices) EXPECT_EQ(index, indices.front());
  // The mix grows by 0.6 * 0.01 + 0.4 * 0.02 = 0.014 in January 2000. Giving the same month as
  // start and end covers that one month, hence the factor 1.014.
  EXPECT_NEAR(indices.front()->cumulativeGrowthFactor(january2000, january2000), 1.014, 1e-12);
}

TEST(HistoricalDatasetExtentTest, IntersectsTheDatasetsTheScenarioNeeds) {
  const TempHistoricalDatasetFolder temp;
  temp.writeCpi("date,level\n01/15/1950,24\n12/01/2023,306\n");
  temp.writePerformance("YYYY-MM,sp500\n1960-02,0.01\n2024-06,0.02\n");
  struct Case {
    bool bonds, stocks, inflation;
    DateTime first, last;
  };
  // With everything needed, the start comes from the performance file and the end from the CPI.
  // Bonds alone work although the file has no bond column, since only its range of months is used.
  // With inflation alone, the CPI row of 01/15/1950 counts from the first day of its month.
  const Case cases[] = {
      {true, true, true, DateTime::utc(1960, 2), DateTime::utc(2023, 12)},
      {false, true, false, DateTime::utc(1960, 2), DateTime::utc(2024, 6)},
      {true, false, false, DateTime::utc(1960, 2), DateTime::utc(2024, 6)},
      {false, false, true, DateTime::utc(1950, 1), DateTime::utc(2023, 12)},
  };
  for (const Case& c : cases) {
    const HistoricalDatasetExtent extent = historicalDatasetExtent(temp.folder(), c.bonds, c.stocks, c.inflation);
    EXPECT_EQ(extent.firstMonth, c.first) << c.bonds << c.stocks << c.inflation;
    EXPECT_EQ(extent.lastMonth, c.last) << c.bonds << c.stocks << c.inflation;
  }
  // With no dataset needed there is no range to return, although both files have rows.
  EXPECT_THAT([&] { historicalDatasetExtent(temp.folder(), false, false, false); },
              ThrowsMessage<ArgumentError>(StrEq("No historical dataset rows match this scenario")));
}

TEST(HistoricalDatasetExtentTest, ReadsOnlyTheFilesItNeedsAndFailsWithoutRows) {
  const TempHistoricalDatasetFolder performanceOnly;
  performanceOnly.writePerformance("YYYY-MM,sp500\n1960-02,0.01\n");
  // This folder has no CPI file, and asking for it would throw, so the call can succeed only if
  // the CPI is left alone.
  EXPECT_EQ(historicalDatasetExtent(performanceOnly.folder(), true, true, false).lastMonth, DateTime::utc(1960, 2));

  const TempHistoricalDatasetFolder empty;
  // Files with just a header parse without error, so the failure comes from the check for rows and
  // not from the reader.
  empty.writeCpi("date,level\n");
  empty.writePerformance("YYYY-MM,sp500\n");
  EXPECT_THAT([&] { historicalDatasetExtent(empty.folder(), false, false, true); },
              ThrowsMessage<ArgumentError>(StrEq("Historical CPI dataset has no available rows")));
  EXPECT_THAT([&] { historicalDatasetExtent(empty.folder(), false, true, false); },
              ThrowsMessage<ArgumentError>(StrEq("Historical financial performance dataset has no available rows")));

  // A new folder is needed here: the cache would go on serving the empty datasets for the previous
  // path.
  const TempHistoricalDatasetFolder apart;
  apart.writeCpi("date,level\n01/01/1950,24\n12/01/1959,29\n");
  apart.writePerformance("YYYY-MM,sp500\n1960-02,0.01\n");
  // The CPI ends in December 1959 and the performance file starts in February 1960, so the trimmed
  // range would begin after its end.
  EXPECT_THAT([&] { historicalDatasetExtent(apart.folder(), true, true, true); },
              ThrowsMessage<ArgumentError>(StrEq("No historical dataset rows match this scenario")));
}

TEST(InvestmentComboTest, ChecksWeights) {
  // The constructor checks the weight, so a combo outside 0 to 1 cannot be created; the sum of a
  // mix is checked separately by validateInvestmentCombos.
  for (const double weight : {-0.01, 1.01}) {
    EXPECT_THAT([&] { InvestmentCombo("sp500", weight); },
                ThrowsMessage<ArgumentError>(StrEq("Weight must be between 0 and 1")));
  }
  // The sum misses 1 by 5e-10 and passes, while the mix below that misses it by 2e-9 fails.
  EXPECT_NO_THROW(validateInvestmentCombos(std::vector<InvestmentCombo>{{"sp500", 0.6}, {"bond_10y", 0.4 + 5e-10}}));
  EXPECT_THAT(
      [] {
        validateInvestmentCombos(std::vector<InvestmentCombo>{{"sp500", 0.5}, {"bond_10y", 0.49}});
      },
      ThrowsMessage<ArgumentError>(StrEq("Investment combo weights must sum to 1.0, got 0.99")));
  // Both weights are within 0 to 1; it is their sum, 1.000000002, that is refused.
  EXPECT_THAT(
      [] {
        validateInvestmentCombos(std::vector<InvestmentCombo>{{"sp500", 1.0}, {"bond_10y", 2e-9}});
      },
      ThrowsMessage<ArgumentError>(HasSubstr("must sum to 1.0")));
}

TEST(InvestmentComboTest, ComparesWeightsWithinATolerance) {
  EXPECT_EQ(InvestmentCombo("sp500", 0.6), InvestmentCombo("sp500", 0.6 + 5e-10));
  EXPECT_NE(InvestmentCombo("sp500", 0.6), InvestmentCombo("sp500", 0.6 + 2e-9));
  EXPECT_NE(InvestmentCombo("sp500", 0.6), InvestmentCombo("total_market", 0.6));
  EXPECT_EQ(InvestmentCombo("sp500", 0.6).toString(), "InvestmentCombo(columnName: sp500, weight: 0.6)");
  // The key of a mix ignores the order of its combos.
  const std::vector<InvestmentCombo> mix{{"sp500", 0.6}, {"bond_10y", 0.4}};
  const std::vector<InvestmentCombo> reversed{{"bond_10y", 0.4}, {"sp500", 0.6}};
  // Whatever the order given, bond_10y comes before sp500 and the weights are written with twelve
  // decimals. Both mixes therefore get the same text and share one cached growth index.
  EXPECT_EQ(investmentComboCacheKey(mix), "bond_10y:0.400000000000|sp500:0.600000000000");
  EXPECT_EQ(investmentComboCacheKey(reversed), investmentComboCacheKey(mix));
}

}  // namespace
}  // namespace kestrova::engine
