#include "app/state/solver/solver_savings_summary.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova::app {
namespace {

// A limit of 100 dollars per year of age, known only for 2030: the sums below show which ages
// and which year were asked.
std::optional<double> limitByAge(int64_t age, int64_t year) {
  if (year != 2030) return std::nullopt;
  return static_cast<double>(age) * 100;
}

struct SavingsCase {
  const char* name;
  bool includeSpouse;
  double annualSavings;
  double spouseAnnualSavings;
  std::optional<engine::SavingsTaxSplit> taxSplit;
  double answer;
  std::optional<double> baselineFreeCashFlow;
  double earnedIncome;
  // Expected.
  double savingsPerYear;
  double workingSpending;
  double primary;
  std::optional<double> spouse;
  std::optional<double> preTaxOverflow;
  double currentSavings;
  double currentRate;
  double unspentCashFlow;
  double spendingShortfall;
  bool spendingReduced;
};

// Spending 60,000 a year, ages 45 and 43, incomes 100,000 and 60,000 throughout.
const std::vector<SavingsCase> savingsCases = {
    // 0.2 × 100,000 = 20,000 saved; today's 30,000 of free cash flow covers it, so spending rises
    // to 60,000 + 10,000. Pre-tax: 0.95 × 20,000 × 0.1 = 1,900, under the 4,500 limit.
    {"alone, free cash flow from today's savings", false, 30000, 18000, std::nullopt, 0.2, std::nullopt, 100000, 20000,
     70000, 20000, std::nullopt, 0.0, 30000, 0.3, 30000, 0, false},
    // 0.5 × 160,000 = 80,000, split 30:18 = 50,000 and 30,000; a cash flow of −6,000 leaves no
    // slack, so spending falls to 60,000 − 80,000, held at 0. Pre-tax: 0.95 × 80,000 × 0.8 =
    // 60,800 less the limits 4,500 + 4,300 = 52,000.
    {"couple short of income", true, 30000, 18000, engine::SavingsTaxSplit{0.8, 0.1, 0.1}, 0.5, -6000, 160000, 80000, 0,
     50000, 30000, 52000.0, 48000, 0.3, 0, 6000, true},
    // No savings today: 16,000 split by the incomes 100:60 = 10,000 and 6,000; the baseline's
    // 16,000 of free cash flow pays for all of it, spending stays 60,000 and is not reduced.
    {"couple without savings splits by income", true, 0, 0, std::nullopt, 0.1, 16000, 160000, 16000, 60000, 10000, 6000,
     0.0, 0, 0, 16000, 0, false},
};

TEST(SolverSavingsSummaryTest, WorkedAnswers) {
  for (const SavingsCase& c : savingsCases) {
    SCOPED_TRACE(c.name);
    SolverDraft draft;
    draft.quickInputs.includeSpouse = c.includeSpouse;
    draft.quickInputs.annualSavings = c.annualSavings;
    draft.quickInputs.spouseAnnualSavings = c.spouseAnnualSavings;
    draft.quickInputs.taxSplit = c.taxSplit;
    engine::SolverResult result;
    result.answer = c.answer;
    result.baselineFreeCashFlow = c.baselineFreeCashFlow;

    const auto summary = buildSolverSavingsSummary(draft, 2030, result, c.earnedIncome, limitByAge);

    ASSERT_TRUE(summary);
    EXPECT_DOUBLE_EQ(summary->savingsRate, c.answer);
    EXPECT_DOUBLE_EQ(summary->earnedIncome, c.earnedIncome);
    EXPECT_DOUBLE_EQ(summary->savingsPerYear, c.savingsPerYear);
    EXPECT_DOUBLE_EQ(summary->savingsPerMonth, c.savingsPerYear / 12);
    EXPECT_DOUBLE_EQ(summary->workingSpending, c.workingSpending);
    EXPECT_DOUBLE_EQ(summary->savingsSplit.at("primary"), c.primary);
    ASSERT_EQ(summary->savingsSplit.find("spouse") != nullptr, c.spouse.has_value());
    if (c.spouse) {
      EXPECT_DOUBLE_EQ(summary->savingsSplit.at("spouse"), *c.spouse);
    }
    ASSERT_EQ(summary->preTaxOverflow.has_value(), c.preTaxOverflow.has_value());
    if (c.preTaxOverflow) {
      EXPECT_DOUBLE_EQ(*summary->preTaxOverflow, *c.preTaxOverflow);
    }
    EXPECT_DOUBLE_EQ(summary->currentSavings, c.currentSavings);
    EXPECT_DOUBLE_EQ(summary->currentRate, c.currentRate);
    EXPECT_DOUBLE_EQ(summary->unspentCashFlow, c.unspentCashFlow);
    EXPECT_DOUBLE_EQ(summary->spendingShortfall, c.spendingShortfall);
    EXPECT_EQ(summary->spendingReduced, c.spendingReduced);
  }
}

TEST(SolverSavingsSummaryTest, ACoupleWithoutSavingsOrIncomeSharesHalfAndHalf) {
  SolverDraft draft;
  draft.quickInputs.includeSpouse = true;
  draft.quickInputs.annualSavings = draft.quickInputs.spouseAnnualSavings = 0;
  draft.quickInputs.annualIncome = draft.quickInputs.spouseAnnualIncome = 0;
  engine::SolverResult result;
  result.answer = 0.25;

  const auto summary = buildSolverSavingsSummary(draft, 2030, result, 40000, limitByAge);

  ASSERT_TRUE(summary);
  EXPECT_DOUBLE_EQ(summary->savingsSplit.at("primary"), 5000);
  EXPECT_DOUBLE_EQ(summary->savingsSplit.at("spouse"), 5000);
}

TEST(SolverSavingsSummaryTest, AnUnknownLimitLeavesNoOverflowAndNoAnswerLeavesNoSummary) {
  SolverDraft draft;
  engine::SolverResult result;
  EXPECT_FALSE(buildSolverSavingsSummary(draft, 2030, result, 100000, limitByAge));

  result.answer = 0.2;
  const auto summary = buildSolverSavingsSummary(draft, 2031, result, 100000, limitByAge);
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->preTaxOverflow);
}

}  // namespace
}  // namespace kestrova::app
