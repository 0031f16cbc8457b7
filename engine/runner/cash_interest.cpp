/*
 * Brings cash entities up to an instant by compounding their interest since the last valuation,
 * and derives an interest record from the growth. The entry points compare the mark in
 * lastProcessedById with the instant first, so that no stretch of time is credited twice.
 * accrueCash then sets the new balance, moves the mark, and only after that keeps the record and
 * reports it for tax. A preview copy of the state gets the balance but reports nothing.
 */
#include "engine/runner/cash_interest.h"

#include <memory>

#include "engine/runner/accrual_span.h"
#include "engine/runner/assumption_lookup.h"
#include "engine/runner/cash_value_updates.h"
#include "engine/runner/derived_entity_labels.h"
#include "engine/runner/derived_tax_records.h"
#include "engine/runner/entity_bookkeeping.h"
#include "engine/runner/financial_calculator.h"
#include "engine/runner/period_derived.h"
#include "engine/runner/run_context.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

// The cash interest rate of the span; without one the run cannot value cash and ends.
double cashInterestRate(RunContext& run, const DateTime& instant, const TimeSpan& span) {
  const auto rate = run.assumptions().generateAssumptionByType(AssumptionKind::cashInterestRate, instant, span);
  if (!rate) throw MissingAssumptionException(AssumptionKind::cashInterestRate);
  return rate->annualRate;
}

// Books the interest of the cash entity in `slot`, the entry of `id`, since `lastProcessed`, its
// valuation mark (null when it has none), up to `instant`.
void accrueCash(RunContext& run, RunState& state, const std::string& id, EntityPtr& slot, DateTime* lastProcessed,
                const DateTime& instant, InterestReporting reporting) {
  const bool valued = lastProcessed != nullptr;
  const BasicEntity* cash = basicEntityOfType(slot.get(), EntityType::cash);
  if (cash == nullptr) return;
  // Cash without a mark accrues from the start of its initial period, which depends on its own
  // event frequency.
  const DateTime start =
      valued ? *lastProcessed
             : run.setup().initialPeriodStart(*cash, instant, run.setup().scheduledFrequencyFor(cash->eventFrequency));
  if (!start.isBefore(instant)) return;
  const auto markValued = [&] {
    if (valued) {
      *lastProcessed = instant;
    } else {
      state.lastProcessedById.emplace(id, instant);
    }
  };
  const TimeSpan span = computeYearFractionSpan(start, instant);
  // The span can be 0 although time has passed: from 10:00 to 15:00 on one day counts no accrual
  // day. The mark moves on all the same.
  if (!(span.numOfUnits > 0)) {
    markValued();
    return;
  }

  const CompoundResult result =
      FinancialCalculator::computeCompoundBalance(span, cash->value, cashInterestRate(run, instant, span));
  setCashValue(slot, *cash, result.balance, &run.previewAccrualProfiles());
  // From here on the entity is read through the slot, as setCashValue may have put another object
  // there and `cash` would then be out of date.
  const EntityPtr& advanced = slot;
  // The mark moves before the exits below, so growth too small to record is not accrued a second
  // time.
  markValued();
  if (FinancialCalculator::isCloseToZero(result.growth)) return;
  const bool reports = reporting == InterestReporting::report && !state.previewCopy;
  // The record is built only if it will be reported or the state keeps detail; the balance is
  // already up to date either way.
  if (!reports && !state.keepDetail) return;

  const DerivedEntityLabels labels = DerivedEntityLabels::of(*advanced);
  const BasicEntity interest = BasicEntity::interest(labels.id("interest"), labels.name("Interest"), result.growth,
                                                     Frequency::monthly, advanced);
  keepPeriodDerived(state, interest, start, instant);
  if (!reports) return;
  // Interest without a tax category stays in the period's detail but is not reported.
  if (const auto category = taxCategoryForDerivedRecord(interest)) {
    reportDerivedRecord(run, interest, *category, id, resolveTaxTreatmentForDerived(run, interest), instant);
  }
}

}  // namespace

// Asks for the rate over a single day just to learn whether there is one, where accrueCash would
// throw.
bool hasCashInterestAssumption(RunContext& run, const DateTime& instant) {
  return run.assumptions()
      .generateAssumptionByType(AssumptionKind::cashInterestRate, instant, {TimeUnit::day, 1})
      .has_value();
}

void advanceCashEntityTo(RunContext& run, RunState& state, const std::string& id, const DateTime& instant,
                         InterestReporting reporting) {
  // Most calls find the cash valued up to the instant already; they return after one look-up.
  DateTime* lastProcessed = state.lastProcessedById.find(id);
  if (lastProcessed != nullptr && !lastProcessed->isBefore(instant)) return;
  if (EntityPtr* slot = state.entitiesById.find(id))
    accrueCash(run, state, id, *slot, lastProcessed, instant, reporting);
}

void advanceCashEntityTo(RunContext& run, RunState& state, const std::string& id, EntityPtr& slot,
                         const DateTime& instant, InterestReporting reporting) {
  // The mark is found through the slot, while a first mark is entered under `id`, so both have to
  // stand for the same entity.
  DateTime* lastProcessed = state.lastProcessedById.find(state.lastProcessedById.table().ofEntity(slot));
  if (lastProcessed != nullptr && !lastProcessed->isBefore(instant)) return;
  accrueCash(run, state, id, slot, lastProcessed, instant, reporting);
}

void advanceRuntimeCashEntities(RunContext& run, RunState& state, const DateTime& instant) {
  // Without a rate assumption the cash stays as it is and the run goes on; the check keeps
  // accrueCash from ending it.
  if (run.runtimeCashEntityIds().empty() || !hasCashInterestAssumption(run, instant)) return;
  for (const std::string& id : run.runtimeCashEntityIds()) {
    if (state.entitiesById.contains(id)) advanceCashEntityTo(run, state, id, instant);
  }
}

}  // namespace kestrova::engine
