/*
 * Turns one expense event into a payment: it works out the amount, draws it from the accounts by
 * the plan's withdrawal policy, keeps it for the period and reports it as a tax flow. The draw
 * comes before the other two steps because it can throw, and a failed payment must leave neither a
 * kept expense nor a tax record.
 */
#include "engine/runner/events/expense_withdrawals.h"
#include "engine/runner/run/entity_bookkeeping.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/runner/events/withdrawal_waterfall.h"
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/occurrence_amounts.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/run/run_context.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {

void handleExpenseEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Expense& expense) {
  const double amount =
      shouldAggregateRecurring(run.setup(), expense.frequency(), event.frequency)
          ? aggregatedExpenseAmount(run, expense, event.windowStart, event.settledUntil(), event.frequency)
          : amountForExpenseOccurrence(run, expense, event.time, event.frequency);
  // Compared by size, so a negative amount still goes on; a zero one draws, keeps and reports
  // nothing.
  if (std::abs(amount) < 1e-9) return;

  const ExpenseWithdrawalPolicy& policy = run.setup().withdrawalPolicy();
  deductByPolicy(run, state, event.time, amount, policy, run.setup().withdrawalRuleFor(expense.type),
                 {.booking = {.retainPeriodDerived = state.keepDetail},
                  .withdrawalAccumulator = state.keepDetail ? &state.withdrawalAccumulator : nullptr});

  if (keepsDerivedDetails(state)) {
    // The shared expense is const, so a copy carries the amount paid, stamped with the window it
    // covers.
    state.periodDerived.push_back(
        stampDerivedEntity(expense.copyWith({.value = amount}), event.windowStart, event.time));
  } else if (state.keepDetail) {
    keepPeriodExpense(state, expense.type, amount);
  }
  // Reported whether or not the run keeps detail.
  run.taxProcessorManager().consumeFlow(
      {.amount = amount,
       .entityType = EntityType::expense,
       .taxTreatment = TaxTreatment::unknown,
       .category = PlanActionCategory::expense,
       .typeName = jsonName(expense.type)},
      event.time,
      [&expense] {
        TaxableRecordTexts texts{.id = expense.id, .name = expense.name};
        if (expense.generatedFrom) texts.generatedFromId = expense.generatedFrom->id;
        texts.metadata["expenseType"] = jsonName(expense.type);
        return texts;
      },
      run.flowBucketSlots().expense(expense.type));
}

}  // namespace kestrova::engine
