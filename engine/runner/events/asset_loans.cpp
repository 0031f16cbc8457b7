/*
 * Moves an asset forward to a checkpoint: its market value grows or shrinks at its rate, and the
 * loan instalments due are paid from the run's state. The run's own copy of the asset is used when
 * the state holds one, otherwise the asset passed in. Value and balance are worked out separately
 * and written back together at the end.
 */
#include "engine/runner/events/asset_loans.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runner/events/loan_instalments.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/amortization_calculator.h"
#include "engine/runner/setup/financial_calculator.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// The market value `value` grown at the asset's rate from its last valuation `last` (else the plan
// start).
double grownValue(RunContext& run, const DateTime* last, const Asset& asset, double value, const DateTime& time) {
  const DateTime& start = last != nullptr ? *last : run.setup().plan().startDate;
  // An asset already valued at or after this time keeps its value, so a repeated event does not
  // grow it twice.
  if (!start.isBefore(time)) return value;
  const TimeSpan span = computeYearFractionSpan(start, time);
  const double rate = assetGrowthRate(asset);
  if (!(span.numOfUnits > 0) || std::abs(rate) < 1e-9) return value;
  return run.valuationSteps().compound(span, rate).applyTo(value).balance;
}

// Pays the loan instalments on `balance` that fell due in the event's window and returns the
// balance left.
double payAssetLoan(RunContext& run, RunState& state, const CheckPointEvent& event, const Asset& asset,
                    double balance) {
  const AssetLoanTerms& loan = *asset.loan;
  const int64_t due = loanInstalmentsDue(run, event, loan.startDate);
  if (due < 1) return balance;
  // The loan's balance is the one of the state's date: its term is counted from there.
  const double payment = loan.monthlyPayment ? *loan.monthlyPayment
                                             : run.scheduledLoanPayments().paymentOf(
                                                   run.setup().currentFinancialState().currentDate, loan);
  // The advance works out all due instalments at once, from the balance the run now owes and not
  // from the loan's own currentBalance.
  return payLoanInstalments(run, state, event,
                            {.owedBy = asset,
                             .owedByKey = "assetId",
                             .balance = balance,
                             .paid = AmortizationCalculator::advance(due, loan.annualInterestRate, balance, payment)});
}

}  // namespace

double assetGrowthRate(const Asset& asset) {
  if (asset.appreciationRate) return *asset.appreciationRate;
  // Without a loan the type's defaults do not apply: a house with no rate stays at its value.
  if (!asset.loan) return 0;
  const AssetMeta& meta = AssetMetaRegistry::getMeta(asset.assetType);
  if (meta.defaultAppreciationRate) return *meta.defaultAppreciationRate;
  // A depreciation default is stored as a positive rate, so 0.15 becomes -0.15.
  if (meta.defaultDepreciationRate) return -*meta.defaultDepreciationRate;
  return 0;
}

EntityHandle handleAssetEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Asset& asset) {
  RunEntities& entities = state.entities;
  const EntityHandle handle = event.entityHandleIn(entities.handles());
  const auto* runtime = entities.holds(handle) ? dynCast<Asset>(&entities.fields(handle)) : nullptr;
  const Asset& current = runtime != nullptr ? *runtime : asset;
  const double marketValue = runtime != nullptr ? entities.marketValue(handle) : asset.currentValue;
  const double owed = runtime != nullptr ? entities.balanceOwed(handle) : asset.loanBalance;
  const double value = grownValue(run, entities.lastValued(handle), current, marketValue, event.time);
  // Without a loan, or with 0.01 or less owed, the balance is carried over unchanged.
  const double balance = current.loan && owed > 0.01 ? payAssetLoan(run, state, event, current, owed) : owed;
  if (runtime == nullptr) {
    // The state must hold the asset before its values can be set. The event's pointer is shared
    // when it owns this very object; otherwise a copy is made, since a reference gives no
    // ownership.
    entities.insertOrAssign(handle, event.entity.get() == &asset ? event.entity : std::make_shared<const Asset>(asset));
  }
  entities.setAssetValues(handle, value, balance);
  return handle;
}

}  // namespace kestrova::engine
