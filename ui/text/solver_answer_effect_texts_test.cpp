/*
 * Compares the savings, retirement and cash routing texts with their full wording. savingsAt
 * supplies a household whose amounts follow from two rates, and the savings test then sets the
 * fields that lead to each explanation. Because whole texts are compared, a change of wording,
 * money format or rounding has to be made here as well.
 */
#include "ui/text/solver_answer_effect_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace kestrova::ui {
namespace {

using app::SolverSavingsSummary;

// The shared opening, trailing space included; the cases that answer 10% put it before their own
// part.
constexpr const char* replacesTenPercent =
    "The 10.0% answer replaces your current savings rate in the boundary test; it is not added to it. ";

// A household earning $100,000 a year that enters $60,000 a year ($5,000 a month) of spending.
SolverSavingsSummary savingsAt(double rate, double currentRate) {
  // A rate of 0.1 gives 10,000 a year and 833.33 a month. The shortfall, the unspent cash and the
  // reduced flag keep their defaults, so without further changes the two rates alone choose the
  // case.
  return {.savingsRate = rate,
          .earnedIncome = 100000,
          .savingsPerYear = rate * 100000,
          .savingsPerMonth = rate * 100000 / 12,
          .workingSpending = 60000,
          .currentRate = currentRate,
          .currentSavings = currentRate * 100000};
}

// Some figures meet more than one condition on purpose, so that swapping two checks in the code
// fails a case here.
TEST(SolverAnswerEffectTextsTest, TheSavingsCostTakesTheFirstCaseThatHolds) {
  auto shortfall = savingsAt(0.1, 0.05);
  shortfall.spendingShortfall = 6000;
  shortfall.spendingReduced = true;  // the shortfall still comes first

  auto reduced = savingsAt(0.15, 0.05);
  // 54,000 a year is the $4,500/month of the expected text, next to the entered $5,000/month,
  // which comes from the other argument.
  reduced.workingSpending = 54000;
  reduced.unspentCashFlow = 8000;  // reducing spending comes before the unspent cash
  reduced.spendingReduced = true;

  // The answer's 10,000 is more than the 5,000 saved today, and neither earlier condition is set.
  // The extra 5,000 fits within the 8,000 of unspent cash.
  auto covered = savingsAt(0.1, 0.05);
  covered.unspentCashFlow = 8000;

  // 5,000 is needed and 8,000 is already saved, so no change is asked for.
  auto alreadySaved = savingsAt(0.05, 0.08);
  // Equal amounts belong to the same case, since only an answer above today's savings counts as an
  // increase.
  auto sameAsToday = savingsAt(0.1, 0.1);

  const struct {
    const char* name;
    SolverSavingsSummary figures;
    std::string expected;
  } cases[] = {
      {"spending above income", shortfall,
       std::string(replacesTenPercent) +
           "Your spending is $6,000/year more than your after-tax income, and the difference is drawn from your "
           "portfolio. There is nothing spare to save, so anything you did save would have to come out of your "
           "$5,000/month of spending."},
      {"saving cuts spending", reduced,
       "The 15.0% answer replaces your current savings rate in the boundary test; it is not added to it. That is "
       "$15,000/year ($1,250/month) out of $100,000 of earned income — up from the 5.0% ($5,000/year) you save "
       "today. It leaves $4,500/month to live on before retirement, and your entered $5,000/month after."},
      {"unspent cash pays for it", covered,
       std::string(replacesTenPercent) +
           "That is $10,000/year ($833.33/month) out of $100,000 of earned income — up from the 5.0% ($5,000/year) "
           "you save today — and it costs you nothing in spending: the $8,000/year your plan does not already spend "
           "covers it. Your entered $5,000/month of spending is unchanged."},
      {"today's savings clear it", alreadySaved,
       "The 5.0% answer replaces your current savings rate in the boundary test; it is not added to it. At that "
       "minimum boundary, the model assumes $5,000/month of working-period spending. You already save 8.0% "
       "($8,000/year) of $100,000 of earned income, which clears the minimum. No change is needed, so your entered "
       "$5,000/month of spending remains unchanged."},
      {"the same as today", sameAsToday,
       std::string(replacesTenPercent) +
           "At that minimum boundary, the model assumes $5,000/month of working-period spending. You already save "
           "10.0% ($10,000/year) of $100,000 of earned income, which clears the minimum. No change is needed, so "
           "your entered $5,000/month of spending remains unchanged."},
  };
  // The 60,000 is the entered yearly spending and gives the $5,000/month found in each expected
  // text.
  for (const auto& c : cases) EXPECT_EQ(savingsCostSentence(c.figures, 60000), c.expected) << c.name;
}

TEST(SolverAnswerEffectTextsTest, ASavedPlanGetsOnlyTheRateOfItsIncome) {
  // 0.12 of 90,000 is 10,800 a year and 900 a month; whole amounts show no cents.
  EXPECT_EQ(savedPlanSavingsSentence(0.12, 90000),
            "The 12.0% answer replaces your current savings rate in the boundary test; it is not added to it. That is "
            "$10,800/year ($900/month) out of $90,000 of earned income.");
  // The rate is rounded for display only: 6.25% reads as 6.3%, yet the amount is 6,250 and not
  // 6,300, and 6,250 / 12 gives $520.83 a month.
  EXPECT_EQ(savedPlanSavingsSentence(0.0625, 100000),
            "The 6.3% answer replaces your current savings rate in the boundary test; it is not added to it. That is "
            "$6,250/year ($520.83/month) out of $100,000 of earned income.");
}

engine::FinancialPlan planWithCashRange(std::optional<double> minimum, std::optional<double> maximum) {
  auto plan = engine::FinancialPlan::empty("plan", "Plan", engine::DateTime::utc(2026, 1, 1),
                                           engine::DateTime::utc(2060, 12, 31));
  // The plan holds its policy as a pointer to const, so the bounds are set while the policy is
  // built; either may be absent.
  plan.cashManagementPolicy =
      std::make_shared<const engine::CashRangePolicy>(engine::CashRangePolicy{.minimum = minimum, .maximum = maximum});
  return plan;
}

TEST(SolverAnswerEffectTextsTest, ARetirementAnswerMovesTimingAndSaysWhereCashGoes) {
  const std::string keptInCash = "Cash left after expenses and scheduled transfers stays in cash.";
  const std::string routed =
      "Cash follows the plan’s cash range policy after spending and taxes; its configured boundaries and actions "
      "determine whether cash is restored, retained, or invested.";
  auto withoutPolicy = planWithCashRange(std::nullopt, std::nullopt);
  // Takes the policy itself away, whereas noBounds keeps one with both bounds absent. The two must
  // read the same.
  withoutPolicy.cashManagementPolicy.reset();
  const auto noBounds = planWithCashRange(std::nullopt, std::nullopt);
  const auto onlyMaximum = planWithCashRange(std::nullopt, 50000);
  const auto onlyMinimum = planWithCashRange(10000, std::nullopt);
  const struct {
    const char* name;
    const engine::FinancialPlan* plan;
    // Refers to one of the two strings above, which are declared before the table and so outlive
    // it.
    const std::string& expected;
  } cases[] = {
      {"no plan", nullptr, keptInCash},
      {"no policy", &withoutPolicy, keptInCash},
      {"a policy without bounds", &noBounds, keptInCash},
      {"only a maximum", &onlyMaximum, routed},
      {"only a minimum", &onlyMinimum, routed},
  };
  for (const auto& c : cases) EXPECT_EQ(savedPlanSurplusRoutingText(c.plan), c.expected) << c.name;

  // January 2040 as a month index: 2040 x 12 + 1 - 1.
  EXPECT_EQ(retirementAnswerRuleText(24480, &onlyMaximum),
            "This answer changes timing, not allocation. Retirement-linked income, expenses, and scheduled investments "
            "move to 2040-01; their amounts and investment destinations stay the same. " +
                routed);
}

}  // namespace
}  // namespace kestrova::ui
