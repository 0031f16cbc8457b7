/*
 * Checks the summary totals of one made-up household, read once from its state objects and once
 * through the details JSON of a projection snapshot, with the same expected figures for both.
 * Small hand-written JSON objects then cover what the household does not have: money text, unknown
 * account types, amounts that are no numbers, values of the wrong kind and a missing date.
 */
#include "engine/results/summary_snapshot.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/results/plan_projection_snapshot.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

const DateTime date = DateTime::utc(2026, 12, 31);

// Every account gets the same allocation, all stock, even one of type cash, so the expected
// buckets can come from the account type alone. The id is the type's name, so two accounts of one
// type would share an id.
InvestmentAccountPtr account(InvestmentAccountType type, double balance) {
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = type,
      .allocation = EntityAllocation({{EntityType::stock, 1.0}}),
      .id = std::string(jsonName(type)),
      .name = "Account",
      .totalBalance = balance,
  });
}

// A house worth 500 with 300 owed on it, a card debt of 20 and one account of each bucket.
FinancialSnapshot household() {
  return FinancialSnapshot{
      .date = date,
      .cashAccounts = {std::make_shared<const SavingAccount>("checking", "Checking", 1000.25)},
      .investmentAccounts = {account(InvestmentAccountType::healthSavingsAccount, 10),
                             account(InvestmentAccountType::traditional401k, 100000),
                             account(InvestmentAccountType::educationSavings529, 30),
                             account(InvestmentAccountType::rothIRA, 40), account(InvestmentAccountType::cash, 50),
                             account(InvestmentAccountType::taxableInvestment, 60)},
      .assets = {std::make_shared<const Asset>(AssetParams{
                     .id = "house",
                     .name = "House",
                     .purchaseDate = date,
                     .currentValue = 500,
                     .loan = AssetLoanTerms{.currentBalance = 300, .startDate = date},
                 }),
                 std::make_shared<const Asset>(AssetParams{
                     .id = "car", .name = "Car", .purchaseDate = date, .currentValue = 70, .loanBalance = 999})},
      .debts = {std::make_shared<const Debt>(
          DebtParams{.id = "card", .name = "Card", .value = 20, .currentBalance = 20, .originationDate = date})},
  };
}

// The figures follow from household(): assets 500 + 70, loans 300 + 20, tax deferred 10 + 100000,
// tax free 30 + 40, savings 1000.25 from the cash account + 50 from the investment account of type
// cash.
void expectTotals(const SummarySnapshot& summary) {
  EXPECT_DOUBLE_EQ(summary.assets, 570);
  EXPECT_DOUBLE_EQ(summary.loans, 320);  // the car's stray balance is no loan: it has none
  EXPECT_DOUBLE_EQ(summary.netWorth, 250);
  EXPECT_DOUBLE_EQ(summary.taxDeferred, 100010);
  EXPECT_DOUBLE_EQ(summary.taxFree, 70);
  EXPECT_DOUBLE_EQ(summary.savings, 1050.25);
  EXPECT_DOUBLE_EQ(summary.taxable, 60);
  EXPECT_DOUBLE_EQ(summary.debt, 0);
  EXPECT_DOUBLE_EQ(summary.crypto, 0);
}

TEST(SummarySnapshotTest, TotalsByBucketAndNetWorthOfAssetsLessLoans) {
  const auto summary = SummarySnapshot::fromFinancialSnapshot(household());
  expectTotals(summary);
  EXPECT_EQ(summary.date, date);
  // Comparing the whole text also fixes the order of the keys, the date as milliseconds since 1970
  // and whole amounts written with a decimal, as 250.0.
  EXPECT_EQ(summary.toJson().dump(),
            R"({"date":1798675200000,"netWorth":250.0,"assets":570.0,"taxable":60.0,"taxFree":70.0,"loans":320.0,)"
            R"("debt":0.0,"savings":1050.25,"taxDeferred":100010.0,"crypto":0.0})");

  // The accounts hold 100190 together, yet without assets and debts the net worth stays 0.
  const auto accountsOnly =
      SummarySnapshot::fromFinancialSnapshot({.date = date, .investmentAccounts = household().investmentAccounts});
  EXPECT_DOUBLE_EQ(accountsOnly.netWorth, 0);
  EXPECT_DOUBLE_EQ(accountsOnly.loans, 0);
}

TEST(SummarySnapshotTest, DetailsJsonGivesTheSameTotals) {
  const PlanProjectionSnapshot snapshot{.period = Period(DateTime::utc(2026, 1, 1), TimeSpan::year()),
                                        .projectedSnapshot = household()};
  // The reader takes the inner object, not the whole details form.
  const auto summary = SummarySnapshot::fromProjectedSnapshotJson(snapshot.toDetailsJson()["projectedSnapshot"]);
  expectTotals(summary);
  EXPECT_EQ(summary.date, date);
}

TEST(SummarySnapshotTest, ReadsMoneyTextAndToleratesBadAmounts) {
  const Json json = {
      {"date", "2026-12-31T00:00:00.000Z"},
      {"investmentAccounts",
       {{{"balance", "100,000.00"}},
        {{"balance", "lots"}, {"type", "rothIRA"}},
        {{"balance", 5}, {"type", "crypto wallet"}},
        {{"balance", true}, {"type", "traditionalIRA"}}}},
      {"debts", {{{"balance", "-1,000.00"}}}},
      {"assets", {{{"value", "1,500.50"}}}},
      {"cashAccounts", nullptr},
  };
  const auto summary = SummarySnapshot::fromProjectedSnapshotJson(json);
  // The account without a type brings 100000 and the unknown type 5. The text "lots" and the value
  // true count as 0, which leaves the next two totals at 0.
  EXPECT_DOUBLE_EQ(summary.taxable, 100005);
  EXPECT_DOUBLE_EQ(summary.taxFree, 0);
  EXPECT_DOUBLE_EQ(summary.taxDeferred, 0);
  EXPECT_DOUBLE_EQ(summary.loans, -1000);
  EXPECT_DOUBLE_EQ(summary.assets, 1500.5);
  // The negative debt balance raises the net worth: 1500.5 - (-1000) = 2500.5.
  EXPECT_DOUBLE_EQ(summary.netWorth, 2500.5);
}

TEST(SummarySnapshotTest, ReadingFailsOnWrongKindsAndBadDates) {
  // Each row holds a single wrong value and nothing else, so the error can come from that value
  // alone.
  const std::pair<Json, const char*> typeErrors[] = {
      {{{"assets", Json::object()}}, "assets as an object"},
      {{{"debts", {5}}}, "a debt that is a number"},
      {{{"investmentAccounts", {{{"type", 3}}}}}, "a numeric type"},
      {{{"date", 20261231}}, "a numeric date"},
  };
  for (const auto& [json, label] : typeErrors) {
    EXPECT_THROW(SummarySnapshot::fromProjectedSnapshotJson(json), TypeError) << label;
  }
  try {
    SummarySnapshot::fromProjectedSnapshotJson({{"date", "end of year"}});
    // Reached when nothing is thrown; without it the test would pass in that case.
    FAIL() << "expected FormatError";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Invalid date format: end of year");
  }
}

TEST(SummarySnapshotTest, WithoutADateItIsDatedWhenRead) {
  // The clock is read before and after the call, so the summary's date must lie between the two
  // readings and the test needs no fixed time.
  const DateTime before = DateTime::now();
  const auto summary = SummarySnapshot::fromProjectedSnapshotJson(Json::object());
  EXPECT_FALSE(summary.date.isBefore(before));
  EXPECT_FALSE(summary.date.isAfter(DateTime::now()));
  EXPECT_FALSE(summary.date.isUtc());
  EXPECT_DOUBLE_EQ(summary.netWorth, 0);
}

}  // namespace
}  // namespace kestrova::engine
