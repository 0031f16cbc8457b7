/*
 * Checks the verdict, the totals and the tax profile on small hand-made inputs. The two builders
 * below make the incomes and expenses for the verdict cases; each expected number can be worked
 * out by hand from the inputs beside it.
 */
#include "app/state/plans/plan_checks.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;

// The flow has no start date, so it counts from the plan's first year; without an end date it
// lasts to the plan's end.
engine::IncomePtr incomeOf(double annual, std::optional<DateTime> endDate = std::nullopt) {
  return std::make_shared<const engine::Income>(
      engine::IncomeParams{.flow = {.id = "i", .name = "Salary", .annualAmount = annual, .endDate = endDate}});
}
engine::ExpensePtr expenseOf(double annual) {
  return std::make_shared<const engine::Expense>(
      engine::ExpenseParams{.flow = {.id = "e", .name = "Living", .annualAmount = annual}});
}

TEST(PlanChecksTest, TheFirstYearIncomeFallsShortOfSpendingIsTheCrossover) {
  // The plan runs from 2025 to 2065.
  struct Case {
    const char* name;
    std::vector<engine::IncomePtr> incomes;
    std::vector<engine::ExpensePtr> expenses;
    std::optional<Verdict> expected;
  };
  // The gaps are 50,000 - 40,000 = 10,000 in 2025, and 24,000 - 0 = 24,000 in 2041. A salary that
  // ends in June 2040 still covers that year's 24,000, so the gap opens one year later. The last
  // case never falls short and so names the plan's end year and carries no detail line.
  const std::vector<Case> cases{
      {"no expenses", {incomeOf(40000)}, {}, std::nullopt},
      {"short from the start",
       {incomeOf(40000)},
       {expenseOf(50000)},
       Verdict{"Your portfolio covers part of your spending from the start.", "$10K a year in 2025, before inflation"}},
      {"salary ends in 2040",
       {incomeOf(60000, DateTime::utc(2040, 6, 30))},
       {expenseOf(24000)},
       Verdict{"Your portfolio starts covering the gap in 2041.", "$24K a year in 2041, before inflation"}},
      {"always covered",
       {incomeOf(60000)},
       {expenseOf(24000)},
       Verdict{"Your income covers your expenses through 2065.", std::nullopt}},
  };
  for (const Case& c : cases) {
    // All cases share one assertion, so the trace tells which of them failed.
    SCOPED_TRACE(c.name);
    // Incomes and expenses are replaced on a fresh plan for each case; its dates stay as they are.
    EXPECT_EQ(cashFlowCrossoverVerdict(emptyPlan().copyWith({.incomes = c.incomes, .expenses = c.expenses})),
              c.expected);
  }
}

TEST(PlanChecksTest, SnapshotTotalsCountAssetLoansAsLiabilities) {
  // One entry of each kind, with amounts chosen so that leaving one out, or counting it on the
  // wrong side, changes a total.
  const engine::FinancialSnapshot snapshot{
      .date = DateTime::utc(2025, 1, 1),
      .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Cash", 1000)},
      .investmentAccounts = {std::make_shared<const engine::InvestmentSummaryAccount>(
          engine::InvestmentSummaryAccountParams{
              .allocation = engine::EntityAllocation::fromLists({engine::EntityType::stock}, {1.0}),
              .id = "brokerage",
              .name = "Brokerage",
              .totalBalance = 5000})},
      .assets = {std::make_shared<const engine::Asset>(engine::AssetParams{.id = "house",
                                                                           .name = "House",
                                                                           .purchaseDate = DateTime::utc(2015, 6, 1),
                                                                           .currentValue = 300000,
                                                                           .loanBalance = 200000})},
      .debts = {std::make_shared<const engine::Debt>(engine::DebtParams{
          .id = "card", .name = "Card", .currentBalance = 2000, .originationDate = DateTime::utc(2024, 1, 1)})},
  };
  const SnapshotTotals totals = calculateSnapshotTotals(snapshot);
  // 1,000 + 5,000 + 300,000: the loan is not taken off the house here.
  EXPECT_EQ(totals.assets, 306000);
  // 200,000 owed on the house and 2,000 on the card.
  EXPECT_EQ(totals.debts, 202000);
  // 306,000 - 202,000.
  EXPECT_EQ(totals.netWorth, 104000);
}

TEST(PlanChecksTest, ATaxProfileNeedsAMemberAndARecognisedState) {
  // Takes the members and the state separately, so that each can be wrong while the other is
  // right.
  const auto withState = [](std::vector<engine::UserProfile> users, std::optional<std::string> state) {
    engine::UserAccountContext household = testing::household(std::move(users));
    household.stateCode = std::move(state);
    return household;
  };
  // The lower-case code shows that a state is recognised whatever its case.
  const auto complete = withState({testing::member("u1")}, "ca");
  const auto unknownState = withState({testing::member("u1")}, "ZZ");
  // The state is a good one here, so the missing member alone must make the profile incomplete.
  const auto nobody = withState({}, "CA");
  EXPECT_TRUE(hasCompleteTaxProfile(&complete));
  EXPECT_FALSE(hasCompleteTaxProfile(&unknownState));
  EXPECT_FALSE(hasCompleteTaxProfile(&nobody));
  EXPECT_FALSE(hasCompleteTaxProfile(nullptr));
}

}  // namespace
}  // namespace kestrova::app
