/*
 * Applies a monthly spending candidate to a plan by rescaling chosen expense rows, and proposes
 * ranges in which to look for it. The present yearly total of those rows drives both parts: it
 * gives the proportions in apply and the upper end of the first automatic range. The variable
 * holds just the row ids and a domain, and its methods change neither; a new plan or a new
 * variable is returned instead. Both validations belong before apply, whose equal split counts on
 * target ids that match rows of the plan.
 */
#include "engine/solver/monthly_spending_variable.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "engine/base/errors.h"
#include "engine/solver/solver_variable_checks.h"

namespace kestrova::engine {

namespace {

// Widening stops here: no household spends a billion a month.
constexpr double widestMonthlySpending = 1e9;

}  // namespace

MonthlySpendingVariable::MonthlySpendingVariable(std::vector<std::string> targetExpenseIds, SolverDomain domain)
    : targetExpenseIds_(std::move(targetExpenseIds)), domain_(std::move(domain)) {}

bool MonthlySpendingVariable::isTarget(const Expense& expense) const {
  return std::find(targetExpenseIds_.begin(), targetExpenseIds_.end(), expense.id) != targetExpenseIds_.end();
}

double MonthlySpendingVariable::targetAnnualTotal(const FinancialPlan& plan) const {
  double total = 0;
  for (const auto& expense : plan.expenses) {
    if (isTarget(*expense)) total += expense->annualAmount;
  }
  return total;
}

SolverMutation MonthlySpendingVariable::apply(const SolverMutationContext& context, double candidate) const {
  const FinancialPlan& plan = *context.plan;
  const double total = targetAnnualTotal(plan);
  // Counts distinct ids, so a repeated id does not shrink the shares of the equal split.
  const double distinctTargets =
      static_cast<double>(std::unordered_set<std::string>(targetExpenseIds_.begin(), targetExpenseIds_.end()).size());
  const double yearly = candidate * 12;
  std::vector<ExpensePtr> expenses;
  expenses.reserve(plan.expenses.size());
  for (const auto& expense : plan.expenses) {
    if (!isTarget(*expense)) {
      // Passes the same object on, so rows outside the target are shared with the input plan and
      // not copied.
      expenses.push_back(expense);
      continue;
    }
    // A candidate of 3000 is 36000 a year: rows at 6000 and 18000 hold a quarter and three
    // quarters of the total and become 9000 and 27000. A total of 0 has no proportions to keep and
    // would be a zero divisor, hence the equal split.
    const double amount = total > 0 ? yearly * (expense->annualAmount / total) : yearly / distinctTargets;
    expenses.push_back(std::make_shared<const Expense>(expense->copyWith({.value = amount, .annualAmount = amount})));
  }
  return {.plan = std::make_shared<const FinancialPlan>(plan.copyWith({.expenses = std::move(expenses)}))};
}

void MonthlySpendingVariable::validate(std::string_view label) const {
  const std::string name(label);
  // Comes first, so a bad domain is reported ahead of a bad id list.
  domain_.validate(name + ".domain");
  if (targetExpenseIds_.empty()) {
    throw ArgumentError(name +
                        ".targetExpenseIds must name at least one expense row; a spending solve with no target rows "
                        "would report a constant");
  }
  rejectDuplicates(targetExpenseIds_, name + ".targetExpenseIds");
}

void MonthlySpendingVariable::validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                                                  const std::optional<UserAccountContext>&) const {
  std::vector<std::string> expenseIds;
  for (const auto& expense : plan->expenses) expenseIds.push_back(expense->id);
  rejectMissingIds(
      targetExpenseIds_, expenseIds,
      std::string(label) + ".targetExpenseIds names expense row(s) not present in plan \"" + plan->id + "\": ");
}

SolverDomain MonthlySpendingVariable::automaticInitialDomain(const SolverMutationContext& context) const {
  const double monthly = targetAnnualTotal(*context.plan) / 12;
  // Rows of 18000 a year are 1500 a month, which gives an upper end of 3000. Without present
  // spending, doubling would leave an empty range, so the step sets the size: 20 × 100 is 2000.
  const double upper = monthly > 0 ? 2 * monthly : 20 * domain_.step;
  return {.min = 0,
          .max = roundDomainEdge(upper, true, domain_.step),
          .step = domain_.step,
          .unitLabel = domain_.unitLabel};
}

std::optional<SolverDomain> MonthlySpendingVariable::expandedAutomaticDomain(const SolverMutationContext&,
                                                                             SolverDomainEdge edge) const {
  // Returning nothing tells the discovery that this edge cannot move, which ends its widening.
  if (edge == SolverDomainEdge::lower || domain_.max >= widestMonthlySpending) return std::nullopt;
  SolverDomain wider = domain_;
  // An upper end of 3000 becomes 6000, while 8e8 becomes 1e9 because the limit cuts the doubled
  // value.
  wider.max = roundDomainEdge(raiseThenLower(2 * domain_.max, domain_.max + domain_.step, widestMonthlySpending), true,
                              domain_.step);
  return wider;
}

SolverVariablePtr MonthlySpendingVariable::withDomain(const SolverDomain& domain) const {
  return std::make_shared<const MonthlySpendingVariable>(targetExpenseIds_, domain);
}

Json MonthlySpendingVariable::toJson() const {
  return Json{{"type", jsonName(type())},
              {"targetExpenseIds", targetExpenseIds_},
              {"mode", jsonName(mode())},
              {"domain", domain_.toJson()}};
}

}  // namespace kestrova::engine
