#include "engine/results/compact_period_summaries.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using Bucket = WithdrawalAccountBucket;
using Tax = ProjectionTaxCategory;

ProjectionPeriodSummary yearOf(int year) {
  return {.period = Period(DateTime::utc(year, 1, 1), TimeSpan::year())};
}

// Keys arrive in orders that sorting by enum value, or one table of owners for every year, would
// change; the owners, growth types and tax keys of one year differ from the next year's.
ProjectionPeriodSummary firstYear() {
  ProjectionPeriodSummary summary = yearOf(2030);
  summary.networthByOwner = {{"sam", 10.5}, {"shared", -3.25}};
  summary.relativeInflationIndex = 1.03;
  summary.networthChange = -0.0;
  summary.investmentGrowthByType[EntityType::capitalGain] = {{Bucket::taxFree, -7.5}, {Bucket::taxable, 1e-9}};
  summary.investmentGrowthByType[EntityType::dividend] = {{Bucket::taxDeferred, 2.0}};
  summary.cashInterestByBucket = {{Bucket::taxDeferred, 0.1}, {Bucket::cash, 0.2}};
  summary.realizedCapitalGainByBucket = {{Bucket::taxable, 3.0}};
  summary.expensesByType = {{ExpenseType::travel, 50.0}, {ExpenseType::livingExpense, 300.0}};
  summary.netTaxAmount = 90;
  summary.withdrawalsByType = {{Bucket::taxFree, 5.0}, {Bucket::cash, 50.0}};
  summary.incomeByType = {{IncomeType::socialSecurity, 20.0}, {IncomeType::salary, 1000.0}};
  summary.taxesByType = {{{Tax::withholding}, -30.0},
                         {{Tax::stateIncome, "NY"}, 12.0},
                         {{Tax::localIncome, "NY-NYC"}, 2.0},
                         {{Tax::other, std::nullopt, "usa_federal_niit_2030"}, 4.0}};
  summary.federalAgi = 0.0;
  summary.socialSecurityTax = 1.5;
  summary.irmaaCharge = 12.5;
  summary.irmaaAssessmentStatus = IrmaaAssessmentStatus::charged;
  summary.metrics = {.relativeInflationIndex = 1.03, .capitalGrowthRate = -0.2, .salaryRaiseRate = 0.0};
  summary.rmdIncome = 7;
  return summary;
}

ProjectionPeriodSummary secondYear() {
  ProjectionPeriodSummary summary = yearOf(2031);
  summary.networthByOwner = {{"shared", 4.0}, {"alex", 1.0}, {"sam", 2.0}};
  summary.investmentGrowthByType[EntityType::interest] = {};
  summary.investmentGrowthByType[EntityType::capitalGain] = {{Bucket::taxable, 8.0}};
  summary.bondInterestByBucket = {{Bucket::taxable, 3.0}};
  summary.bondPriceChangeByBucket = {{Bucket::taxFree, -1.5}};
  summary.unrealizedCapitalGainByBucket = {{Bucket::taxFree, -1.5}};
  summary.taxesByType = {{{Tax::stateIncome, "CA"}, 6.0},
                         {{Tax::other, std::nullopt, "usa_federal_niit_2031"}, 5.0},
                         {{Tax::stateIncome, "NY"}, 1.0},
                         {{Tax::federalIncome}, 120.0}};
  summary.federalMarginalOrdinary = 0.22;
  summary.federalMarginalLongTermCapitalGains = 0.15;
  summary.federalCapitalGainOrLossReported = -3000;
  summary.taxableSocialSecurity = 0;
  summary.metrics = {.relativeInflationIndex = 1.0609,
                     .inflationAnnualRate = 0.03,
                     .dividendYield = 0.018,
                     .cashInterestRate = 0.02,
                     .bondYield = 0.04,
                     .bondInterestYield = 0.035,
                     .additionalAssumptions = Json{{"custom", 1.5}}};
  summary.rothConversionIncome = 9;
  return summary;
}

TEST(CompactPeriodSummariesTest, SummariesComeBackAsTheyWereKept) {
  const std::vector<ProjectionPeriodSummary> kept{firstYear(), secondYear(), yearOf(2032)};
  const CompactPeriodSummaries compact(kept);
  ASSERT_EQ(compact.size(), kept.size());
  for (size_t year = 0; year < kept.size(); ++year) {
    SCOPED_TRACE(year);
    // The JSON holds every field, each map in its own key order and numbers in their exact text.
    EXPECT_EQ(compact.at(year).toJson().dump(), kept[year].toJson().dump());
    EXPECT_EQ(compact[year].period.end, kept[year].period.end);
  }
  EXPECT_TRUE(std::signbit(compact.at(0).networthChange));
  EXPECT_FALSE(compact.at(0).federalMarginalOrdinary.has_value());
  EXPECT_EQ(compact.at(0).federalAgi, 0.0);
  EXPECT_EQ(compact.at(1).investmentGrowthByType.at(EntityType::interest).size(), 0u);
  EXPECT_EQ(compact.expanded().back().toJson().dump(), kept.back().toJson().dump());
}

// A run adds each summary's entries after starting it; entries go to the summary last started.
TEST(CompactPeriodSummariesTest, EntriesAddedOneByOneBelongToTheSummaryLastStarted) {
  CompactPeriodSummaries kept;
  const ProjectionPeriodSummary first = firstYear();
  const ProjectionPeriodSummary second = secondYear();
  kept.startSummary(first);
  for (const auto& [owner, value] : first.networthByOwner) kept.addOwnerNetWorth(owner, value);
  kept.startSummary(second);
  for (const auto& [owner, value] : second.networthByOwner) kept.addOwnerNetWorth(owner, value);
  kept.addInvestmentGrowthType(EntityType::interest);
  kept.addInvestmentGrowth(EntityType::capitalGain, Bucket::taxable, 8.0);
  kept.addBucketAmount(CompactPeriodSummaries::MapKind::bondInterestByBucket, Bucket::taxable, 3.0);
  kept.addBucketAmount(CompactPeriodSummaries::MapKind::bondPriceChangeByBucket, Bucket::taxFree, -1.5);
  kept.addBucketAmount(CompactPeriodSummaries::MapKind::unrealizedCapitalGainByBucket, Bucket::taxFree, -1.5);
  for (const auto& [key, value] : second.taxesByType) kept.addTax(key, value);
  kept.shrinkToFit();

  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.at(1).toJson().dump(), second.toJson().dump());
  ProjectionPeriodSummary firstWithOwnersOnly = first;
  firstWithOwnersOnly.investmentGrowthByType = {};
  firstWithOwnersOnly.cashInterestByBucket = {};
  firstWithOwnersOnly.realizedCapitalGainByBucket = {};
  firstWithOwnersOnly.expensesByType = {};
  firstWithOwnersOnly.withdrawalsByType = {};
  firstWithOwnersOnly.incomeByType = {};
  firstWithOwnersOnly.taxesByType = {};
  EXPECT_EQ(kept.at(0).toJson().dump(), firstWithOwnersOnly.toJson().dump());
}

// A summary's entries run up to the next summary's first, so a summary with none in the middle or
// at the end must read back empty while its neighbours keep their own.
TEST(CompactPeriodSummariesTest, ASummaryWithoutEntriesBetweenOthersReadsBackEmpty) {
  struct Case {
    std::vector<size_t> expensesByYear;
  };
  const Case cases[] = {{{1, 0, 2}}, {{0, 0, 1}}, {{2, 1, 0}}, {{0, 3, 0}}};
  for (const Case& c : cases) {
    CompactPeriodSummaries kept;
    std::vector<ProjectionPeriodSummary> expected;
    for (size_t year = 0; year < c.expensesByYear.size(); ++year) {
      ProjectionPeriodSummary summary = yearOf(2030 + static_cast<int>(year));
      kept.startSummary(summary);
      // Travel, living and health care, one entry each: a summary's own amounts in the order they came.
      const ExpenseType types[] = {ExpenseType::travel, ExpenseType::livingExpense, ExpenseType::healthCare};
      for (size_t i = 0; i < c.expensesByYear[year]; ++i) {
        const double value = 10.0 * static_cast<double>(i + 1) + static_cast<double>(year);
        kept.addExpense(types[i], value);
        summary.expensesByType[types[i]] = value;
      }
      expected.push_back(summary);
    }
    ASSERT_EQ(kept.size(), expected.size());
    for (size_t year = 0; year < expected.size(); ++year) {
      EXPECT_EQ(kept.at(year).toJson().dump(), expected[year].toJson().dump()) << "year " << year;
    }
  }
}

// A key handed over once the caller is done with it goes into the table whole: an equal key built
// apart finds its position, and amounts under it read back under its id.
TEST(CompactPeriodSummariesTest, AKeyHandedOverIsKeptWhole) {
  CompactPeriodSummaries kept;
  const uint16_t california = kept.taxKeyPosition(ProjectionTaxKey{Tax::stateIncome, "CA"});
  const uint16_t niit = kept.taxKeyPosition(ProjectionTaxKey{Tax::other, std::nullopt, "usa_federal_niit_single_2030"});
  const ProjectionTaxKey niitBuiltApart{Tax::other, std::nullopt, "usa_federal_niit_single_2030"};
  EXPECT_EQ(california, 0);
  EXPECT_EQ(niit, 1);
  EXPECT_EQ(kept.taxKeyPosition(niitBuiltApart), niit);
  EXPECT_EQ(kept.taxKeyPosition(ProjectionTaxKey{Tax::stateIncome, "CA"}), california);
  kept.startSummary(yearOf(2030));
  kept.addTaxAt(niit, 4.0);
  ProjectionPeriodSummary expected = yearOf(2030);
  expected.taxesByType = {{niitBuiltApart, 4.0}};
  EXPECT_EQ(kept.at(0).toJson().dump(), expected.toJson().dump());
}

// A run sums a period's taxes by their keys' positions in its table; each position must read back
// as its own key, an equal key built apart must find the same position, and keys by value and by
// position share one table.
TEST(CompactPeriodSummariesTest, TaxesAddedByPositionReadBackUnderTheirKeys) {
  CompactPeriodSummaries kept;
  const ProjectionTaxKey newYork{Tax::stateIncome, "NY"};
  const ProjectionTaxKey niit{Tax::other, std::nullopt, "usa_federal_niit_2030"};
  const uint16_t newYorkPosition = kept.taxKeyPosition(newYork);
  const uint16_t niitPosition = kept.taxKeyPosition(niit);
  EXPECT_NE(niitPosition, newYorkPosition);
  EXPECT_EQ(kept.taxKeyPosition(ProjectionTaxKey{Tax::stateIncome, "NY"}), newYorkPosition);

  kept.startSummary(yearOf(2030));
  kept.addTaxAt(niitPosition, 4.0);
  kept.addTaxAt(newYorkPosition, 12.0);
  kept.startSummary(yearOf(2031));
  kept.addTax({Tax::federalIncome}, 120.0);
  kept.addTaxAt(newYorkPosition, 1.0);

  ProjectionPeriodSummary first = yearOf(2030);
  first.taxesByType = {{niit, 4.0}, {newYork, 12.0}};
  ProjectionPeriodSummary second = yearOf(2031);
  second.taxesByType = {{{Tax::federalIncome}, 120.0}, {newYork, 1.0}};
  EXPECT_EQ(kept.at(0).toJson().dump(), first.toJson().dump());
  EXPECT_EQ(kept.at(1).toJson().dump(), second.toJson().dump());
  try {
    kept.addTaxAt(3, 1.0);
    ADD_FAILURE() << "a tax went in under a position with no key";
  } catch (const RangeError& error) {
    EXPECT_STREQ(error.what(), "No tax key at this position of the run's table");
  }
}

// Other keys that differ only in their ids' years, and keys of other categories with the same
// texts, each take a position of their own in the order they first came, and every later ask,
// whichever comes between, finds the first one's position.
TEST(CompactPeriodSummariesTest, EachTaxKeyKeepsThePositionItFirstTook) {
  const ProjectionTaxKey niit2030{Tax::other, std::nullopt, "usa_federal_niit_single_2030"};
  const ProjectionTaxKey niit2031{Tax::other, std::nullopt, "usa_federal_niit_single_2031"};
  const ProjectionTaxKey amt2030{Tax::other, std::nullopt, "usa_federal_amt_single_2030"};
  const ProjectionTaxKey california{Tax::stateIncome, "CA"};
  const ProjectionTaxKey californiaLocality{Tax::localIncome, "CA"};
  struct Case {
    ProjectionTaxKey key;
    uint16_t expected;
  };
  const Case cases[] = {
      {niit2030, 0},           {california, 1},           {niit2031, 2},           {niit2030, 0},   {amt2030, 3},
      {niit2031, 2},           {{Tax::federalIncome}, 4}, {californiaLocality, 5}, {california, 1}, {amt2030, 3},
      {californiaLocality, 5},
  };
  CompactPeriodSummaries kept;
  for (const Case& c : cases) EXPECT_EQ(kept.taxKeyPosition(c.key), c.expected) << c.key.jsonKey();
  kept.startSummary(yearOf(2031));
  kept.addTaxAt(2, 7.0);
  kept.addTaxAt(5, 3.0);
  ProjectionPeriodSummary expected = yearOf(2031);
  expected.taxesByType = {{niit2031, 7.0}, {californiaLocality, 3.0}};
  EXPECT_EQ(kept.at(0).toJson().dump(), expected.toJson().dump());
}

TEST(CompactPeriodSummariesTest, EntriesThatNoSummaryOrMapCanTake) {
  CompactPeriodSummaries kept;
  try {
    kept.addExpense(ExpenseType::travel, 1.0);
    ADD_FAILURE() << "an entry before any summary was kept";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "A summary entry needs a summary to belong to");
  }
  kept.startSummary(yearOf(2030));
  try {
    kept.addBucketAmount(CompactPeriodSummaries::MapKind::expensesByType, Bucket::cash, 1.0);
    ADD_FAILURE() << "a bucket amount went into a map by expense type";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Not a summary map by bucket");
  }
  EXPECT_EQ(kept.at(0).toJson().dump(), yearOf(2030).toJson().dump());
}

TEST(CompactPeriodSummariesTest, NoSummariesAndPastTheEnd) {
  const CompactPeriodSummaries none{std::vector<ProjectionPeriodSummary>{}};
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.expanded().empty());
  const CompactPeriodSummaries one({yearOf(2030)});
  EXPECT_FALSE(one.empty());
  EXPECT_THROW(one.at(1), std::out_of_range);
}

}  // namespace
}  // namespace kestrova::engine
