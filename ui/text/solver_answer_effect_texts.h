#pragma once

#include <string>

#include "app/state/solver/solver_savings_summary.h"
#include "engine/plan/financial_plan.h"

// What taking a Find Answers answer would change: what a savings rate costs, and what a
// retirement date moves in a saved plan. Pure; amounts as the app writes money, rates with one
// decimal.
namespace kestrova::ui {

// A savings answer on the quick numbers against the entered yearly spending: that the rate
// replaces today's rate, then whether the money comes from a shortfall, from spending, from
// cash the plan leaves unspent, or is already saved today.
std::string savingsCostSentence(const app::SolverSavingsSummary& figures, double annualSpending);

// A savings answer on a saved plan: the rate applied to the plan's earned income and nothing
// more, since the spending and today's savings of the quick numbers are not the plan's.
std::string savedPlanSavingsSentence(double savingsRate, double referenceAnnualIncome);

// What a retirement answer moves in a saved plan (`retirementMonth` is a month index), and what
// then becomes of the cash. `plan` may be null.
std::string retirementAnswerRuleText(double retirementMonth, const engine::FinancialPlan* plan);

// Where cash goes after spending in a saved plan: kept, or routed by its cash range policy when
// that has a bound. `plan` may be null.
std::string savedPlanSurplusRoutingText(const engine::FinancialPlan* plan);

}  // namespace kestrova::ui
