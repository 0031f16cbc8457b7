/*
 * Builds the sentences that explain what a savings or a retirement answer would change. Both
 * savings texts open with the same sentence; the one for the quick numbers then picks one of four
 * explanations of where the money comes from, while a saved plan gets only the amount. The
 * retirement text ends with the plan's cash routing. The fragments bring their own spaces, dashes
 * and full stops, so they fit together only in the order used here.
 */
#include "ui/text/solver_answer_effect_texts.h"

#include "app/shaping/formatting.h"
#include "app/shaping/solver_display.h"

namespace kestrova::ui {

using app::formatCurrency;
using app::formatPercent;

namespace {

// Ends with a space because both callers append the next sentence directly.
std::string replacesTodaysRate(double savingsRate) {
  return "The " + formatPercent(savingsRate) +
         " answer replaces your current savings rate in the boundary test; it is not added to it. ";
}

// Leaves the sentence open: one caller closes it with a full stop, the other continues it with
// upFromToday.
std::string savingsOutOfIncome(double perYear, double perMonth, double earnedIncome) {
  return "That is " + formatCurrency(perYear) + "/year (" + formatCurrency(perMonth) + "/month) out of " +
         formatCurrency(earnedIncome) + " of earned income";
}

std::string upFromToday(const app::SolverSavingsSummary& figures) {
  return " — up from the " + formatPercent(figures.currentRate) + " (" + formatCurrency(figures.currentSavings) +
         "/year) you save today";
}

// The first case that holds wins, and figures can meet several at once: a shortfall goes before
// reduced spending, and that before unspent cash. enteredSpending arrives as finished text,
// "/month" included.
std::string howTheSavingsArePaid(const app::SolverSavingsSummary& figures, const std::string& enteredSpending) {
  const std::string savings = savingsOutOfIncome(figures.savingsPerYear, figures.savingsPerMonth, figures.earnedIncome);
  if (figures.spendingShortfall > 0) {
    return "Your spending is " + formatCurrency(figures.spendingShortfall) +
           "/year more than your after-tax income, and the difference is drawn from your portfolio. There is nothing "
           "spare to save, so anything you did save would have to come out of your " +
           enteredSpending + " of spending.";
  }
  if (figures.spendingReduced) {
    // workingSpending is a yearly amount, so 54,000 reads as $4,500/month.
    return savings + upFromToday(figures) + ". It leaves " + formatCurrency(figures.workingSpending / 12) +
           "/month to live on before retirement, and your entered " + enteredSpending + " after.";
  }
  // The margin keeps rounding noise in the doubles from passing for an increase; 10,000 against
  // 10,000 saved today falls through to the last case.
  if (figures.savingsPerYear > figures.currentSavings + 1e-6) {
    return savings + upFromToday(figures) + " — and it costs you nothing in spending: the " +
           formatCurrency(figures.unspentCashFlow) + "/year your plan does not already spend covers it. Your entered " +
           enteredSpending + " of spending is unchanged.";
  }
  // Reached when the answer asks for no more than today's savings, so the text quotes today's
  // rate: with 5% needed and 8% saved it says 8.0%.
  return "At that minimum boundary, the model assumes " + formatCurrency(figures.workingSpending / 12) +
         "/month of working-period spending. You already save " + formatPercent(figures.currentRate) + " (" +
         formatCurrency(figures.currentSavings) + "/year) of " + formatCurrency(figures.earnedIncome) +
         " of earned income, which clears the minimum. No change is needed, so your entered " + enteredSpending +
         " of spending remains unchanged.";
}

}  // namespace

std::string savingsCostSentence(const app::SolverSavingsSummary& figures, double annualSpending) {
  return replacesTodaysRate(figures.savingsRate) +
         howTheSavingsArePaid(figures, formatCurrency(annualSpending / 12) + "/month");
}

std::string savedPlanSavingsSentence(double savingsRate, double referenceAnnualIncome) {
  // For example 0.12 of 90,000 is 10,800 a year, or 900 a month.
  const double perYear = savingsRate * referenceAnnualIncome;
  return replacesTodaysRate(savingsRate) + savingsOutOfIncome(perYear, perYear / 12, referenceAnnualIncome) + ".";
}

// Only the closing sentence depends on the plan, which is why it may be null. The month index
// counts twelve to a year: 24480 / 12 = 2040, shown as 2040-01.
std::string retirementAnswerRuleText(double retirementMonth, const engine::FinancialPlan* plan) {
  return "This answer changes timing, not allocation. Retirement-linked income, expenses, and scheduled investments "
         "move to " +
         app::formatSolverCandidate(retirementMonth, app::SolverQuestion::retirement) +
         "; their amounts and investment destinations stay the same. " + savedPlanSurplusRoutingText(plan);
}

std::string savedPlanSurplusRoutingText(const engine::FinancialPlan* plan) {
  const auto* policy = plan != nullptr ? plan->cashManagementPolicy.get() : nullptr;
  // A policy without either bound reads like no policy, and one bound is enough for the other
  // text. Presence is what counts, so a minimum of 0 is still a bound.
  if (policy == nullptr || (!policy->minimum && !policy->maximum)) {
    return "Cash left after expenses and scheduled transfers stays in cash.";
  }
  return "Cash follows the plan’s cash range policy after spending and taxes; its configured boundaries and actions "
         "determine whether cash is restored, retained, or invested.";
}

}  // namespace kestrova::ui
