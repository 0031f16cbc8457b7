/*
 * Builds small snapshots in memory and checks the numbers and texts that their two JSON forms and
 * the text form give. The helper cash makes an entity whose nominal and start-of-run values are
 * set apart, and snapshotWith wraps ending entities and a net-worth change into a one-year
 * snapshot. A test then fills in the lists it needs and reads the result. Amounts are compared as
 * text, so a change of rounding or thousands separators fails here too.
 */
#include "engine/results/plan_projection_snapshot.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/state/basic_entity.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

// The year reaches the expected notes and period texts, so moving this date means changing those
// as well.
const DateTime start = DateTime::utc(2026, 1, 1);

// The ratio of value to adjusted is what gives a snapshot its inflation index, so a test picks the
// index through these two numbers.
EntityPtr cash(const std::string& id, double value, double adjusted) {
  return std::make_shared<const BasicEntity>(
      BasicEntity::cash(id, "Cash", value).copyWith({.inflationAdjustedValue = adjusted}));
}

// Fields not named here keep their defaults: no cash flow, no derived or tax entities, no
// assumptions. Designated initializers must stay in the order in which the struct declares its
// fields.
PlanProjectionSnapshot snapshotWith(std::vector<EntityPtr> ending, double netWorthChange) {
  const Period period(start, TimeSpan::year());
  return PlanProjectionSnapshot{
      .period = period,
      .projectedSnapshot = FinancialSnapshot{.date = period.end},
      .netWorthChange = netWorthChange,
      .notes = PlanProjectionSnapshot::notesFor(period),
      .endingEntities = std::move(ending),
  };
}

TEST(PlanProjectionSnapshotTest, InflationAdjustedChangeUsesTheEndingIndex) {
  struct Case {
    double value, adjusted;
    const char* change;
  };
  // In the first case the index is 220 / 200 = 1.1, so a change of 11 becomes 11 / 1.1 = 10. In
  // the second a zero adjusted total must not be divided by, and the change stays 11.
  const Case cases[] = {
      {220, 200, "10.00"},  // index 1.1
      {220, 0, "11.00"},    // no adjusted values: index 1
  };
  for (const auto& c : cases) {
    const auto json = snapshotWith({cash("a", c.value, c.adjusted)}, 11).toJson();
    EXPECT_EQ(json["netWorthChange"], "11.00");
    EXPECT_EQ(json["inflationAdjustedNetWorthChange"], c.change) << c.value << "/" << c.adjusted;
  }
}

TEST(PlanProjectionSnapshotTest, DebtsCountNegativelyInNetWorth) {
  const auto debt =
      std::make_shared<const Debt>(DebtParams{.id = "card", .name = "Card", .value = 300, .originationDate = start});
  const auto snapshot = snapshotWith({cash("a", 1000, 1000), debt}, 0);
  // 1000 in cash less 300 of debt.
  EXPECT_DOUBLE_EQ(snapshot.totalNetWorth(), 700);
  const auto json = snapshot.toJson();
  // The totals by type keep the debt positive; the sign is applied only in the net worth.
  EXPECT_EQ(json["endingTotalsByType"].dump(), R"({"cash":"1,000.00","debt":"300.00"})");
  EXPECT_EQ(json["notes"], "Projection snapshot for 2026");
}

TEST(PlanProjectionSnapshotTest, CompactFormTotalsFlows) {
  auto snapshot = snapshotWith({}, 0);
  const auto source = cash("brokerage_cash_0", 100, 100);
  const auto dividend =
      std::make_shared<const BasicEntity>(BasicEntity::dividend("d", "Dividend", 50, Frequency::quarterly, source));
  const auto income =
      std::make_shared<const Income>(IncomeParams{.flow = {.id = "i", .name = "Salary", .value = 1000}});
  const auto expense =
      std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "e", .name = "Rent", .value = 300}});
  const auto tax =
      std::make_shared<const Expense>(ExpenseParams{.flow = {.id = "usa_federal_income_tax_2026", .value = 120}});
  // The dividend stands both here and in the investment income list, yet the derived count stays
  // 3.
  snapshot.derivedEntities = {income, dividend, expense};
  snapshot.investmentIncomeEntities = {dividend};
  snapshot.taxEntities = {tax};
  snapshot.netCashFlow = 630;
  snapshot.assumptions = {FinancialAssumption::capitalGrowthRate(0.07)};
  const auto json = snapshot.toJson();
  EXPECT_EQ(json["taxEntitiesTotal"], "120.00");
  // With no ending entities there is no index to derive, so the adjusted flow equals the nominal
  // 630.
  EXPECT_EQ(json["inflationAdjustedNetCashFlow"], "630.00");
  EXPECT_EQ(json["derivedEntitiesCount"], 3);
  EXPECT_EQ(json["assumptions"].dump(), R"([{"type":"CapitalGrowthRate","name":"Capital Growth","annualRate":0.07}])");
  EXPECT_EQ(snapshot.toString(),
            "PlanProjectionSnapshot(period: 2026-2027, netCashFlow: $630.00, netWorthChange: $0.00)");

  // The exact text of the income pins the key order and shows that an income carries no frequency,
  // while the dividend and the tax do.
  const auto details = snapshot.toDetailsJson();
  EXPECT_EQ(details["derivedEntities"][0].dump(),
            R"({"id":"i","name":"Salary","type":"income","value":"1,000.00","inflationAdjustedValue":"1,000.00"})");
  EXPECT_EQ(details["derivedEntities"][1]["generatedFrom"].dump(), R"({"id":"brokerage_cash_0","type":"cash"})");
  EXPECT_EQ(details["derivedEntities"][1]["frequency"], "quarterly");
  EXPECT_EQ(details["taxEntities"][0]["frequency"], "monthly");
}

TEST(PlanProjectionSnapshotTest, DetailsDescribeAccountsAssetsAndDebts) {
  auto snapshot = snapshotWith({}, 0);
  const auto allocation = EntityAllocation({{EntityType::stock, 1.0}});
  snapshot.projectedSnapshot.investmentAccounts = {
      std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
          .allocation = allocation, .id = "b", .name = "Brokerage", .totalBalance = 5000, .costBasis = 4000}),
      std::make_shared<const SavingAccount>("c", "Checking", 10)};
  // The loan balance of 150 exceeds the house value of 100, so equity must come out as -50 and not
  // be cut off at 0.
  const auto loan = AssetLoanTerms{.principal = 100, .currentBalance = 150, .termMonths = 12, .startDate = start};
  snapshot.projectedSnapshot.assets = {
      std::make_shared<const Asset>(
          AssetParams{.id = "h", .name = "House", .purchaseDate = start, .currentValue = 100, .loan = loan}),
      std::make_shared<const Asset>(
          AssetParams{.id = "car", .name = "Car", .purchaseDate = start, .currentValue = 20})};
  const auto details = snapshot.toDetailsJson()["projectedSnapshot"];
  EXPECT_EQ(details["investmentAccounts"][0]["costBasis"], "4,000.00");
  // A saving account has no cost basis of its own, but the key is still written, as zero.
  EXPECT_EQ(details["investmentAccounts"][1]["costBasis"], "0.00");
  EXPECT_EQ(details["assets"][0]["equity"], "-50.00");
  EXPECT_EQ(details["assets"][0]["inflationAdjustedValue"], "-50.00");
  // An asset without a loan leaves the loan keys out instead of writing zeros.
  EXPECT_FALSE(details["assets"][1].contains("loanBalance"));
  EXPECT_FALSE(details["assets"][1].contains("equity"));
}

}  // namespace
}  // namespace kestrova::engine
