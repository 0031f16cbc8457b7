/*
 * Checks the yearly figures behind the projection table and charts, and the account totals read
 * from stored periods. One hand-made summary for 2030 feeds the column test, and a summary with
 * nothing but a period shows which figures fall back to 0 and which to none. The other tests pin
 * the column ids and positions, and how stored JSON periods are merged by year, skipped or
 * refused. Conversion to today's money is not exercised here.
 */
#include "app/shaping/projection_row_facts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using engine::EntityType;
using engine::Json;
using engine::ProjectionPeriodSummary;
using engine::ProjectionTaxCategory;
using engine::SummarySnapshot;
using Bucket = engine::WithdrawalAccountBucket;
using C = ProjectionColumn;

// Several figures have amounts both in the taxable bucket and in another, so reading the wrong
// bucket or adding them all up gives a visibly different number.
ProjectionPeriodSummary summaryOf2030() {
  ProjectionPeriodSummary summary{.period =
                                      engine::Period(engine::DateTime::utc(2030, 1, 1), engine::TimeSpan::year())};
  // Net worth is the sum over the owners: 400,000 + 100,000 = 500,000.
  summary.networthByOwner = {{"u1", 400'000.0}, {"shared", 100'000.0}};
  summary.networthChange = 12'000;
  summary.investmentGrowthByType[EntityType::dividend] = {{Bucket::taxDeferred, 900.0}, {Bucket::taxable, 300.0}};
  summary.investmentGrowthByType[EntityType::interest] = {{Bucket::taxable, 50.0}};
  summary.cashInterestByBucket = {{Bucket::taxable, 20.0}, {Bucket::taxFree, 7.0}};
  summary.bondInterestByBucket = {{Bucket::taxable, 30.0}};
  summary.bondPriceChangeByBucket = {{Bucket::taxable, -15.0}};
  summary.realizedCapitalGainByBucket = {{Bucket::taxDeferred, 60.0}, {Bucket::taxable, 40.0}};
  // The 500 from cash must not count as an investment withdrawal; the expected figure is 1,000 +
  // 2,000 = 3,000.
  summary.withdrawalsByType = {{Bucket::cash, 500.0}, {Bucket::taxable, 1'000.0}, {Bucket::taxDeferred, 2'000.0}};
  summary.incomeByType = {{engine::IncomeType::salary, 80'000.0}, {engine::IncomeType::socialSecurity, 18'000.0}};
  // The taxes under "other" can be told apart only by their ids, two of which carry a suffix to
  // exercise the prefix match. State tax is split over two states to check that a category is
  // added up. The negative withholding entry must not lower the total tax.
  summary.taxesByType = {
      {{ProjectionTaxCategory::federalIncome}, 9'000.0},
      {{ProjectionTaxCategory::socialSecurity}, 4'960.0},
      {{ProjectionTaxCategory::medicare}, 1'160.0},
      {{ProjectionTaxCategory::other, std::nullopt, "usa_additional_medicare_tax_2030"}, 90.0},
      {{ProjectionTaxCategory::federalCapitalGains}, 6.0},
      {{ProjectionTaxCategory::federalQualifiedDividend}, 45.0},
      {{ProjectionTaxCategory::other, std::nullopt, "usa_federal_niit"}, 11.0},
      {{ProjectionTaxCategory::other, std::nullopt, "usa_federal_early_distribution_tax_u1"}, 100.0},
      {{ProjectionTaxCategory::stateIncome, "CA"}, 2'500.0},
      {{ProjectionTaxCategory::stateIncome, "NY"}, 500.0},
      {{ProjectionTaxCategory::localIncome, "NY-NYC"}, 300.0},
      {{ProjectionTaxCategory::withholding}, -1'000.0},
  };
  summary.federalAgi = 98'000;
  summary.irmaaCharge = 850;
  summary.rmdIncome = 2'000;
  summary.metrics.inflationAnnualRate = 0.025;
  return summary;
}

TEST(ProjectionRowFactsTest, EachColumnReadsItsFigureOfTheYear) {
  // All six balances differ, so a column that reads the wrong one cannot pass by chance.
  SummarySnapshot totals{.date = engine::DateTime::utc(2030, 12, 31)};
  totals.assets = 350'000;
  totals.loans = 100'000;
  totals.savings = 20'000;
  totals.taxable = 60'000;
  totals.taxDeferred = 150'000;
  totals.taxFree = 30'000;
  const auto facts = ProjectionRowFacts::from(summaryOf2030(), totals);

  // Columns expected to be none, apart from the year, are optional figures that the summary above
  // leaves unset.
  const struct {
    ProjectionColumn column;
    std::optional<double> value;
  } cases[] = {
      {C::year, std::nullopt},
      {C::netWorth, 500'000},
      {C::netWorthChange, 12'000},
      {C::realAssetValue, 350'000},
      {C::totalLoanAmount, -100'000},
      {C::totalCashValue, 20'000},
      {C::totalTaxableAccountValue, 60'000},
      {C::totalTaxDeferredAccountValue, 150'000},
      {C::totalTaxFreeAccountValue, 30'000},
      {C::agi, 98'000},
      // 98,000 of income, 300 of taxable dividends, 50 of interest, 40 of taxable realized gains.
      {C::income, 98'390},
      {C::capitalGain, 40},
      {C::dividend, 300},
      {C::cashInterest, 20},
      {C::bondInterest, 30},
      {C::bondPriceChange, -15},
      {C::interest, 50},
      {C::withdrawal, 3'000},
      {C::rmd, 2'000},
      {C::socialSecurityIncome, 18'000},
      {C::socialSecurityTax, std::nullopt},
      {C::irmaa, 850},
      {C::federalIncomeTax, 9'000},
      // Social Security 4,960 + Medicare 1,160 + additional Medicare 90.
      {C::ficaTax, 6'210},
      {C::ltcgTax, 6},
      {C::qualifiedDivTax, 45},
      {C::niit, 11},
      {C::earlyWithdrawalPenalty, 100},
      {C::stateIncomeTax, 3'000},
      {C::localIncomeTax, 300},
      // Every positive amount; the withholding credit is left out.
      {C::totalTax, 9'000 + 4'960 + 1'160 + 90 + 6 + 45 + 11 + 100 + 2'500 + 500 + 300},
      {C::marginalOrdinaryRate, std::nullopt},
      {C::inflationRate, 0.025},
      {C::capitalGrowthRate, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(projectionColumnId(c.column)));
    // Exact comparison of doubles holds here because the sums are of whole numbers, and the rate
    // is copied without any calculation.
    EXPECT_EQ(facts.chartValue(c.column), c.value);
  }
}

TEST(ProjectionRowFactsTest, WithoutTaxableEntriesTheFiguresAreZeroAndWithoutTotalsTheBalancesAreNone) {
  // Only the period is given, so every other figure keeps its default.
  const auto facts = ProjectionRowFacts::from(
      {.period = engine::Period(engine::DateTime::utc(2031, 1, 1), engine::TimeSpan::year())}, std::nullopt);
  // These are sums or lookups in which a missing entry means that nothing was earned or paid, so 0
  // is a true answer.
  for (const ProjectionColumn column : {C::capitalGain, C::dividend, C::interest, C::cashInterest, C::bondInterest,
                                        C::bondPriceChange, C::ficaTax, C::niit, C::socialSecurityIncome}) {
    EXPECT_EQ(facts.chartValue(column), 0.0) << projectionColumnId(column);
  }
  // The balances are none for want of account totals; agi is none because the summary itself has
  // no value for it.
  for (const ProjectionColumn column :
       {C::realAssetValue, C::totalLoanAmount, C::totalCashValue, C::totalTaxableAccountValue,
        C::totalTaxDeferredAccountValue, C::totalTaxFreeAccountValue, C::agi}) {
    EXPECT_EQ(facts.chartValue(column), std::nullopt) << projectionColumnId(column);
  }
}

TEST(ProjectionRowFactsTest, ColumnIdsAreTheStoredNamesInTheirFixedOrder) {
  EXPECT_EQ(projectionColumnId(C::year), "year");
  EXPECT_EQ(projectionColumnId(C::interest), "interest");
  EXPECT_EQ(projectionColumnId(C::totalTax), "totalTax");
  EXPECT_EQ(projectionColumnId(C::cashInterestRate), "cashInterestRate");
  // Pins the numeric position, so a column inserted before totalTax or between these two fails
  // here.
  EXPECT_EQ(static_cast<int>(C::totalTax), 32);
  EXPECT_EQ(static_cast<int>(C::effectiveTaxRate), 33);
  EXPECT_EQ(parseProjectionColumn("marginalLtcgRate"), C::marginalLtcgRate);
  // Ids are matched with regard to case: a capital first letter is enough for none.
  EXPECT_EQ(parseProjectionColumn("MarginalLtcgRate"), std::nullopt);
}

// Builds a stored period with a single cash account, so the balance given comes back as the year's
// savings. The start also serves as the snapshot's date.
Json period(const std::string& start, double cash) {
  return Json{{"period", {{"start", start}}},
              {"projectedSnapshot", {{"date", start}, {"cashAccounts", Json::array({{{"balance", cash}}})}}}};
}

TEST(ProjectionRowFactsTest, StoredPeriodsGiveTotalsByYearTheLaterOfAYearWinning) {
  // No list at all and an element without a projected snapshot both give an empty map, not an
  // error.
  EXPECT_TRUE(accountTotalsByYearFromJson(std::nullopt).empty());
  EXPECT_TRUE(accountTotalsByYearFromJson(std::vector<Json>{Json{{"period", {{"start", "2030-01-01T00:00:00.000Z"}}}}})
                  .empty());

  // The two periods of 2030 collapse into one entry holding the later 250, 2031 stands alone, and
  // the last element is skipped because it has no period. Two years remain.
  const auto totals = accountTotalsByYearFromJson(
      std::vector<Json>{period("2030-07-01T00:00:00.000Z", 100), period("2030-12-31T00:00:00.000Z", 250),
                        period("2031-01-01T00:00:00.000Z", 300), Json{{"projectedSnapshot", Json::object()}}});
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals.at(2030).savings, 250);
  EXPECT_EQ(totals.at(2031).savings, 300);
}

TEST(ProjectionRowFactsTest, StoredPeriodsOfTheWrongKindFail) {
  EXPECT_THROW(accountTotalsByYearFromJson(std::vector<Json>{Json{{"period", "2030"}}}), engine::TypeError);
  // This element has no projected snapshot either, yet it fails instead of being skipped, because
  // the kind of the start is checked first.
  EXPECT_THROW(accountTotalsByYearFromJson(std::vector<Json>{Json{{"period", {{"start", 2030}}}}}), engine::TypeError);
  // Begins as a valid period, so the number put in place of the snapshot is the only possible
  // cause of the error.
  Json snapshotNotAnObject = period("2030-01-01T00:00:00.000Z", 1);
  snapshotNotAnObject["projectedSnapshot"] = 5;
  EXPECT_THROW(accountTotalsByYearFromJson(std::vector<Json>{snapshotNotAnObject}), engine::TypeError);
  // "soon" is a text and passes the check of its kind; it fails later, when parsed as a date,
  // hence the different error type.
  EXPECT_THROW(accountTotalsByYearFromJson(std::vector<Json>{period("soon", 1)}), engine::FormatError);
}

}  // namespace
}  // namespace kestrova::app
