/*
 * Builds small plans and solver contexts so that a test states just the parts it is about. A test
 * fills a PlanParts, planOf lays it over an empty plan with fixed dates, and contextOf pairs the
 * result with a simulator. Parts left out stay empty lists.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/solver/solver_mutation.h"
#include "engine/state/expense.h"

namespace kestrova::engine::testing {

// Tiny plans for the variables' tests: 2026 through 2065, the parts each test names.

inline const DateTime planStart = DateTime::utc(2026, 1, 1);
inline const DateTime planEnd = DateTime::utc(2065, 12, 31);

inline ExpensePtr expenseRow(std::string id, double annualAmount, FlowParams extra = {}) {
  // The id is copied before it is moved into the name; the other order would leave the id with a
  // moved-from string. These four fields overwrite whatever the caller set in extra.
  extra.id = id;
  extra.name = std::move(id);
  extra.value = annualAmount;
  extra.annualAmount = annualAmount;
  return std::make_shared<const Expense>(ExpenseParams{.flow = std::move(extra)});
}

struct PlanParts {
  std::vector<ExpensePtr> expenses;
  std::vector<AutoInvestmentPtr> autoInvestments;
  std::vector<AssumptionGeneratorPtr> assumptionGenerators;
  std::vector<PlanUserMilestone> milestones;
  std::vector<IncomePtr> incomes;
};

inline FinancialPlanPtr planOf(PlanParts parts) {
  // The plan is filled while still a mutable local and becomes const once it is shared.
  auto plan = FinancialPlan::empty("plan-1", "Plan", planStart, planEnd);
  plan.expenses = std::move(parts.expenses);
  plan.autoInvestments = std::move(parts.autoInvestments);
  plan.assumptionGenerators = std::move(parts.assumptionGenerators);
  plan.milestones = PlanMilestones{std::move(parts.milestones)};
  plan.incomes = std::move(parts.incomes);
  return std::make_shared<const FinancialPlan>(std::move(plan));
}

inline SolverMutationContext contextOf(FinancialPlanPtr plan,
                                       SolverSimulator simulator = SolverSimulator::deterministic) {
  return {.plan = std::move(plan), .simulator = simulator};
}

}  // namespace kestrova::engine::testing
