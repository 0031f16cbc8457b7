/*
 * Counts the loan instalments due in an event's window and pays a set of them as one debt expense.
 * The payment does no amortization: LoanInstalments brings the totals and the remaining balance
 * already worked out. Money is drawn first, then the expense is kept and reported, so a draw that
 * throws records nothing and returns no reduced balance.
 */
#include "engine/runner/events/loan_instalments.h"

#include <string>

#include "engine/runner/events/withdrawal_waterfall.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/occurrence_amounts.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/run/run_context.h"
#include "engine/state/expense.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {

int64_t loanInstalmentsDue(RunContext& run, const CheckPointEvent& event, const DateTime& loanStart) {
  const DateTime& planStart = run.setup().plan().startDate;
  // The later of the two dates: in a plan from 2025, a loan of 2020 counts from 2025 and one of
  // 2027 from 2027.
  const DateTime& anchor = loanStart.isAfter(planStart) ? loanStart : planStart;
  return occurrenceCountInWindow(run, anchor, event.windowStart, event.time);
}

double payLoanInstalments(RunContext& run, RunState& state, const CheckPointEvent& event, const LoanInstalments& loan) {
  const AmortizationResult& paid = loan.paid;
  // Written as a negation so that a NaN total also ends here. The old balance is returned, not the
  // remaining one, since no money has moved.
  if (!(paid.totalPaid > 0.01)) return loan.balance;

  const ExpenseWithdrawalPolicy& policy = run.setup().withdrawalPolicy();
  deductByPolicy(run, state, event.time, paid.totalPaid, policy, run.setup().withdrawalRuleFor(ExpenseType::debt),
                 {.booking = {.retainPeriodDerived = state.keepDetail},
                  .withdrawalAccumulator = state.keepDetail ? &state.withdrawalAccumulator : nullptr});

  const Entity& owedBy = loan.owedBy;
  // Made only where kept: in detail, and when the record opens the year's debt bucket.
  const auto paymentId = [&owedBy] { return owedBy.id + "_loan_payment"; };
  const auto paymentName = [&owedBy] { return "Loan payment for " + owedBy.name; };
  if (keepsDerivedDetails(state)) {
    // Instalments of one window become a single one-time expense: three of 500 give a value and an
    // annual amount of 1,500. The clone lets the entity hold its source, which the loan only
    // refers to.
    const Expense expense({
        .flow = {.id = paymentId(),
                 .name = paymentName(),
                 .value = paid.totalPaid,
                 .annualAmount = paid.totalPaid,
                 .frequency = Frequency::oneTime,
                 .generatedFrom = owedBy.clone()},
        .type = ExpenseType::debt,
    });
    state.periodDerived.push_back(stampDerivedEntity(expense, event.windowStart, event.time));
  } else if (state.keepDetail) {
    keepPeriodExpense(state, ExpenseType::debt, paid.totalPaid);
  }
  // The flow's amount is the whole payment; interest and principal are told apart only in the
  // record's metadata.
  run.taxProcessorManager().consumeFlow(
      {.amount = paid.totalPaid,
       .entityType = EntityType::expense,
       .taxTreatment = TaxTreatment::unknown,
       .category = PlanActionCategory::expense,
       .typeName = jsonName(ExpenseType::debt)},
      event.time,
      [&] {
        TaxableRecordTexts texts{.id = paymentId(), .name = paymentName(), .generatedFromId = owedBy.id};
        texts.metadata["expenseType"] = jsonName(ExpenseType::debt);
        texts.metadata["interestPortion"] = paid.interestPaid;
        texts.metadata["principalPortion"] = paid.principalPaid;
        texts.metadata[std::string(loan.owedByKey)] = owedBy.id;
        return texts;
      },
      run.flowBucketSlots().expense(ExpenseType::debt));
  // The new balance is not written to the state here; it reaches the caller only as this result.
  return paid.remainingBalance;
}

}  // namespace kestrova::engine
