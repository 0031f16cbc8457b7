/*
 * Exercises the fold record by record, through add and finish, and as a whole year, through
 * ofYear. recordOf builds the records and looseSumOf wraps them as loose sums for the year. The
 * first test mixes records that count with ones that must leave no trace, so each expected figure
 * also shows what was kept out of it.
 */
#include "engine/tax/us/usa_income_record_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Defaults to a taxable record with empty metadata, so each call spells out only what its case
// depends on.
TaxableRecord recordOf(EntityType type, std::string id, double amount, Json metadata = Json::object(),
                       TaxTreatment treatment = TaxTreatment::taxable) {
  return {.id = std::move(id),
          .name = "record",
          .amount = amount,
          .entityType = type,
          .taxTreatment = treatment,
          .time = DateTime::utc(2030, 6, 30),
          .metadata = std::move(metadata)};
}

TEST(UsaIncomeRecordFoldTest, FoldsEachKindOfRecordIntoItsFields) {
  EntityIdSet nonQualified;
  nonQualified.insert("fund_dividend");
  EntityIdSet section199a;
  section199a.insert("fund_dividend");
  section199a.insert("reit_dividend");
  UsaIncomeRecordFold fold(nonQualified, section199a);
  // The wages name their own source, so the fold files them under "job" and does not ask for the
  // record's long id.
  const Json wages = {{"incomeType", "salary"}, {"socialSecuritySourceId", "job"}, {"ownerId", "ana"}};
  // Four rows must add nothing: the dust of 5e-10, which is below 1e-9, the unrealized gain of
  // 999, the tax-free salary of 700 and the expense of 800. Counting the tax-free salary, for
  // example, would lift the ordinary income from 32,130 to 32,830.
  for (const TaxableRecord& record : {
           recordOf(EntityType::income, "agg_income_taxable_salary_job_ana", 24000, wages),
           recordOf(EntityType::income, "rent", 6000, {{"incomeType", "rentalIncome"}}),
           recordOf(EntityType::income, "ira_rmd", 5000,
                    {{"incomeType", "customIncome"}, {"sourceName", "requiredMinimumDistribution"}}),
           // In both id sets: non-qualified only.
           recordOf(EntityType::dividend, "fund_dividend", 100),
           recordOf(EntityType::dividend, "reit_dividend", 50),
           recordOf(EntityType::interest, "agg_interest_taxable", 30),
           recordOf(EntityType::interest, "dust", 5e-10),
           recordOf(EntityType::capitalGain, "s_capital_gain_from_sale_short_term", -3000),
           recordOf(EntityType::capitalGain, "s_capital_gain_from_sale_long_term", 400),
           recordOf(EntityType::capitalGain, "agg_capital_gain_unrealized_long_term", 999),
           recordOf(EntityType::income, "roth_interest", 700, {{"incomeType", "salary"}}, TaxTreatment::taxFree),
           recordOf(EntityType::expense, "agg_expense_unknown_travel", 800, {{"expenseType", "travel"}}),
       }) {
    fold.add(record);
  }
  // The running totals of the year stand for the distributions, not the records.
  const UsaIncomeBreakdownPtr b = std::move(fold).finish(5000, 1200);

  // 24,000 wages + 6,000 rent + 5,000 distribution + 100 + 30 - 3,000.
  EXPECT_DOUBLE_EQ(b->ordinaryIncome(), 32130);
  EXPECT_DOUBLE_EQ(b->nonQualifiedDividends(), 100);
  // The section 199A dividends are a part of the qualified ones, not an addition to them: the same
  // 50 appears in both figures.
  EXPECT_DOUBLE_EQ(b->qualifiedDividends(), 50);
  EXPECT_DOUBLE_EQ(b->qualifiedSection199aDividends(), 50);
  // 50 of qualified dividends + 400 of long-term gain; the short-term loss does not reduce it,
  // having gone into ordinary income.
  EXPECT_DOUBLE_EQ(b->preferentialIncome(), 450);
  EXPECT_DOUBLE_EQ(b->taxableInterest(), 30);
  EXPECT_DOUBLE_EQ(b->shortTermCapitalGains(), -3000);
  EXPECT_DOUBLE_EQ(b->earnedIncome(), 24000);
  EXPECT_DOUBLE_EQ(*b->earnedIncomeForSocialSecurityBySource().find("job"), 24000);
  EXPECT_DOUBLE_EQ(*b->earnedIncomeForSocialSecurityByOwner().find("ana"), 24000);
  EXPECT_DOUBLE_EQ(*b->earnedIncomeForMedicareByOwner().find("ana"), 24000);
  // Only the rent, although its metadata carries no net investment flag. The wages and the
  // distribution stay out, and the 30 of interest is not an income record.
  EXPECT_DOUBLE_EQ(b->netInvestmentIncomeFromIncomes(), 6000);
  // Taken from finish alone. The 5,000 within ordinary income came from the ira_rmd record; if
  // finish added its figure there too, ordinary income would be 37,130.
  EXPECT_DOUBLE_EQ(b->retirementDistributions(), 5000);
  EXPECT_DOUBLE_EQ(b->earlyDistributionIncome(), 1200);
  // Salary, rental income and custom income, one entry each.
  EXPECT_EQ(b->incomeTypeAmounts().size(), 3u);
}

TEST(UsaIncomeRecordFoldTest, AnIncomeWithoutASourceIsItsOwnSourceAndUnknownTypesAreCustom) {
  const EntityIdSet none;
  UsaIncomeRecordFold fold(none, none);
  fold.add(recordOf(EntityType::income, "gig", 1000, {{"incomeType", "sideHustle"}}));
  fold.add(recordOf(EntityType::income, "odd", 10, {{"incomeType", "noSuchType"}, {"isNetInvestmentIncome", true}}));
  const UsaIncomeBreakdownPtr b = std::move(fold).finish(0, 0);

  EXPECT_DOUBLE_EQ(*b->earnedIncomeForSocialSecurityBySource().find("gig"), 1000);
  // The gig names no owner, so it is filed by source only; no owner is made up for it.
  EXPECT_TRUE(b->earnedIncomeForSocialSecurityByOwner().empty());
  EXPECT_DOUBLE_EQ(*b->incomeTypeAmounts().find(IncomeType::customIncome), 10);
  // Here the metadata flag makes the custom income count, while the 1,000 of the gig stays out.
  EXPECT_DOUBLE_EQ(b->netInvestmentIncomeFromIncomes(), 10);
}

// A sum built like this has no id to give. Asking for one is expected to throw StateError, which
// the last test relies on.
TaxableSum looseSumOf(const TaxableRecord& record) {
  return TaxableSum(TaxableFlow::of(record), nullptr, record.time, std::nullopt);
}

// A year without texts folds its counting dividends into one loose sum as they come, and hands
// their sum without the negligible ones in its place: that sum is the year's dividends, the
// loose sum's own amount is not. A calculator that names dividends cannot read such a year.
TEST(UsaIncomeRecordFoldTest, AYearsFoldedDividendsStandInForTheirLooseSum) {
  const std::vector<TaxableSum> loose{looseSumOf(recordOf(EntityType::dividend, "", 1000 + 1e-10)),
                                      looseSumOf(recordOf(EntityType::interest, "", 30))};
  const TaxYearRecords records{.looseSums = loose,
                               .foldedDividendsPlace = 0,
                               .foldedDividends = 1000,
                               .hasFoldedDividends = true,
                               .retirementDistributions = 5000,
                               .earlyDistributions = 1200};
  const EntityIdSet none;

  const UsaIncomeBreakdownPtr b = UsaIncomeRecordFold::ofYear(records, none, none);

  // Compared exactly: 1000 + 1e-10 is a different double from 1000, so reading the loose sum's own
  // amount would fail here.
  EXPECT_EQ(b->qualifiedDividends(), 1000);
  EXPECT_EQ(b->taxableInterest(), 30);
  EXPECT_EQ(b->retirementDistributions(), 5000);
  EXPECT_EQ(b->earlyDistributionIncome(), 1200);

  EntityIdSet naming;
  // One id in either set is enough to turn the shortcut off. The dividend sum then goes through
  // add, which asks for its id.
  naming.insert("fund_dividend");
  EXPECT_THROW(UsaIncomeRecordFold::ofYear(records, naming, none), StateError);
}

}  // namespace
}  // namespace kestrova::engine
