/*
 * Settles one checkpoint of a debt: it takes the run's own entry, or the debt passed in when there
 * is none, counts the instalments due and works out what they pay. payLoanInstalments then gives
 * the new balance, which is written back last. With nothing owed or due, it returns early and
 * leaves the entries alone.
 */
#include "engine/runner/events/debt_payments.h"

#include <cstdint>
#include <memory>

#include "engine/runner/events/loan_instalments.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/amortization_calculator.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

EntityHandle handleDebtEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Debt& debt) {
  RunEntities& entities = state.entities;
  const EntityHandle handle = event.entityHandleIn(entities.handles());
  const auto* runtime = entities.holds(handle) ? dynCast<Debt>(&entities.fields(handle)) : nullptr;
  const Debt& current = runtime != nullptr ? *runtime : debt;
  const double owed = runtime != nullptr ? entities.balanceOwed(handle) : debt.currentBalance;
  // Written as a negation so that a NaN balance stops here too; a cent or less counts as paid off.
  if (!(owed > 0.01)) return handle;
  const int64_t due = loanInstalmentsDue(run, event, current.originationDate);
  if (due < 1) return handle;
  const double rate = current.interestRate;
  const double payment = current.monthlyPayment;
  // A payment below the month's interest, as a card's minimum can be, lets the debt grow.
  const AmortizationResult paid = AmortizationCalculator::coversInterest(rate, owed, payment)
                                      ? AmortizationCalculator::advance(due, rate, owed, payment)
                                      : AmortizationCalculator::accrue(due, rate, owed, payment);
  const double balance =
      payLoanInstalments(run, state, event, {.owedBy = current, .owedByKey = "debtId", .balance = owed, .paid = paid});
  // The entry goes in before its balance is set.
  if (runtime == nullptr) {
    entities.insertOrAssign(handle, event.entity.get() == &debt ? event.entity : std::make_shared<const Debt>(debt));
  }
  entities.setDebtBalance(handle, balance);
  return handle;
}

}  // namespace kestrova::engine
