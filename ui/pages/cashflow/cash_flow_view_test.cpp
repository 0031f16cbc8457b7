/*
 * Checks the texts and flags that cashFlowView works out from a plan, without creating a widget.
 * The tests build small plans in memory through planOf, income and expense, then compare finished
 * cell strings, so a change in wording or money format fails here as well as a change in logic.
 */
#include "ui/pages/cashflow/cash_flow_view.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using engine::DateTime;
using engine::Frequency;

engine::FinancialPlan planOf(std::vector<engine::IncomePtr> incomes, std::vector<engine::ExpensePtr> expenses) {
  // The plan starts on 1 January 2026, and the expected caption "Active in 2026" rests on that
  // year.
  engine::FinancialPlan plan =
      engine::FinancialPlan::empty("p", "Plan", DateTime::utc(2026, 1, 1), DateTime::utc(2060, 12, 31));
  plan.incomes = std::move(incomes);
  plan.expenses = std::move(expenses);
  return plan;
}

// The name serves as the id too. The amount is per year whatever the frequency: 600 paid monthly
// is expected to read as $50 a payment.
engine::IncomePtr income(std::string name, double annual, Frequency frequency) {
  return std::make_shared<const engine::Income>(
      engine::IncomeParams{.flow = {.id = name, .name = name, .annualAmount = annual, .frequency = frequency}});
}

// Without an end date the expense carries no date at all, so a test gets the "Active" column only
// by passing one.
engine::ExpensePtr expense(std::string name, double annual, Frequency frequency,
                           std::optional<DateTime> endDate = std::nullopt) {
  return std::make_shared<const engine::Expense>(engine::ExpenseParams{
      .flow = {.id = name, .name = name, .annualAmount = annual, .frequency = frequency, .endDate = endDate}});
}

// The Amount column by frequency: per period and per year for several payments a year, the year
// alone for annual, the amount and its label for one payment.
TEST(CashFlowViewTest, AmountsReadByTheirFrequency) {
  const CashFlowView view =
      cashFlowView(planOf({income("Bonus", 600, Frequency::annual), income("Stipend", 600, Frequency::monthly)},
                          {expense("Furnace", 500, Frequency::oneTime)}));
  // ASSERT stops the test on a wrong size, before the indexing below could read past the end.
  ASSERT_EQ(view.incomes.size(), 2u);
  EXPECT_EQ(view.incomes[0].cells, (std::vector<QString>{"Bonus", "Salary", "$600/yr"}));
  EXPECT_EQ(view.incomes[1].cells, (std::vector<QString>{"Stipend", "Salary", "$50 Monthly · $600/yr"}));
  ASSERT_EQ(view.expenses.size(), 1u);
  EXPECT_EQ(view.expenses[0].cells, (std::vector<QString>{"Furnace", "Living Expense", "$500 One-Time"}));
  EXPECT_FALSE(view.showsActive);
}

// One dated expense gives both tables the "Active" column; rows without dates read "ongoing".
TEST(CashFlowViewTest, OneDatedItemGivesBothTablesTheActiveColumn) {
  const CashFlowView view =
      cashFlowView(planOf({income("Salary", 60000, Frequency::annual)},
                          {expense("Daycare", 12000, Frequency::monthly, DateTime::utc(2030, 6, 30))}));
  EXPECT_TRUE(view.showsActive);
  // The income has no date of its own, so this cell exists only because the expense has one.
  EXPECT_EQ(view.incomes[0].cells.back(), QStringLiteral("ongoing"));
  EXPECT_EQ(view.expenses[0].cells.back(), QStringLiteral("through 2030"));
  EXPECT_EQ(cashFlowColumnLabels(true), (std::vector<QString>{"Name", "Type", "Amount", "Active"}));
}

TEST(CashFlowViewTest, AnEmptyPlanHasNoNoteAndZeroTotals) {
  const CashFlowView view = cashFlowView(planOf({}, {}));
  EXPECT_FALSE(view.note.has_value());
  EXPECT_EQ(view.annualIncome, QStringLiteral("$0"));
  EXPECT_EQ(view.annualExpenses, QStringLiteral("$0"));
  EXPECT_EQ(view.totalsCaption, QStringLiteral("Active in 2026"));
  EXPECT_TRUE(view.incomes.empty());
}

}  // namespace
}  // namespace kestrova::ui
