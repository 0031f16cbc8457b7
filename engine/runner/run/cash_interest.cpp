#include "engine/runner/run/cash_interest.h"

#include <memory>

#include "engine/runner/run/derived_tax_records.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/financial_calculator.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/runner/state/derived_entity_labels.h"
#include "engine/state/basic_entity.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

// The cash interest rate of the span; without one the run cannot value cash and ends.
double cashInterestRate(RunContext& run, const DateTime& instant, const TimeSpan& span) {
  const auto rate = run.assumptions().generateAssumptionByType(AssumptionKind::cashInterestRate, instant, span);
  if (!rate) throw MissingAssumptionException(AssumptionKind::cashInterestRate);
  return rate->annualRate;
}

// The treatment of the interest of the cash entry under `handle`, as resolveTaxTreatmentForDerived
// finds it for the interest entity `makeInterest()` makes.
template <typename MakeInterest>
TaxTreatment interestTreatment(RunContext& run, const RunEntities& entities, EntityHandle handle,
                               const MakeInterest& makeInterest) {
  CashInterestTreatments& treatments = run.cashInterestTreatments();
  if (const TaxTreatment* kept =
          treatments.find(entities.handles(), run.entityAccountResolver().tablesRevision(), handle)) {
    return *kept;
  }
  const TaxTreatment treatment = resolveTaxTreatmentForDerived(run, makeInterest());
  treatments.keep(handle, treatment);
  return treatment;
}

// Books the interest of the cash entity under `handle` since `lastProcessed`, its valuation mark
// (null when it has none), up to `instant`.
void accrueCash(RunContext& run, RunState& state, EntityHandle handle, const DateTime* lastProcessed,
                const DateTime& instant, InterestReporting reporting) {
  RunEntities& entities = state.entities;
  const BasicEntity* cash = basicEntityOfType(&entities.fields(handle), EntityType::cash);
  if (cash == nullptr) return;
  const DateTime start =
      lastProcessed != nullptr
          ? *lastProcessed
          : run.setup().initialPeriodStart(*cash, instant, run.setup().scheduledFrequencyFor(cash->eventFrequency));
  if (!start.isBefore(instant)) return;
  const auto markValued = [&] { state.entities.setLastValued(handle, instant); };
  const TimeSpan span = computeYearFractionSpan(start, instant);
  if (!(span.numOfUnits > 0)) {
    markValued();
    return;
  }

  const CompoundResult result =
      run.valuationSteps().compound(span, cashInterestRate(run, instant, span)).applyTo(entities.value(handle));
  entities.setValue(handle, result.balance);
  markValued();
  if (FinancialCalculator::isCloseToZero(result.growth)) return;
  const bool reports = reporting == InterestReporting::report && !state.previewCopy;
  if (!reports && !state.keepDetail) return;

  // The interest entity is made only where it is kept, or where its account's treatment is first
  // asked for; a summary reads it as the cash's yield.
  const DerivedEntityLabels labels = DerivedEntityLabels::of(*cash);
  const auto makeInterest = [&] {
    return BasicEntity::interest(labels.id("interest"), labels.name("Interest"), result.growth, Frequency::monthly,
                                 entities.fieldsSource(handle));
  };
  if (state.keepDetail && state.yieldsAsFigures) {
    keepPeriodYield(state, handle, EntityType::interest, "interest", result.growth);
  } else if (state.keepDetail) {
    keepPeriodDerived(state, makeInterest(), start, instant);
  }
  if (!reports) return;
  const TaxTreatment treatment = interestTreatment(run, entities, handle, makeInterest);
  run.taxProcessorManager().consumeFlow(
      TaxableFlow::ofDerived(EntityType::interest, result.growth, treatment, PlanActionCategory::interestAccrual, {}),
      instant,
      [&] {
        return TaxableRecordTexts{
            .id = labels.id("interest"), .name = labels.name("Interest"), .generatedFromId = entities.id(handle)};
      },
      run.flowBucketSlots().cashInterest(treatment));
}

}  // namespace

bool hasCashInterestAssumption(RunContext& run, const DateTime& instant) {
  return run.assumptions()
      .generateAssumptionByType(AssumptionKind::cashInterestRate, instant, {TimeUnit::day, 1})
      .has_value();
}

void advanceCashEntityTo(RunContext& run, RunState& state, EntityHandle handle, const DateTime& instant,
                         InterestReporting reporting) {
  // Most calls find the cash valued up to the instant already; they return after one look-up.
  const DateTime* lastProcessed = state.entities.lastValued(handle);
  if (lastProcessed != nullptr && !lastProcessed->isBefore(instant)) return;
  accrueCash(run, state, handle, lastProcessed, instant, reporting);
}

void advanceRuntimeCashEntities(RunContext& run, RunState& state, const DateTime& instant) {
  if (run.runtimeCash().empty() || !hasCashInterestAssumption(run, instant)) return;
  for (const EntityHandle handle : run.runtimeCash()) {
    if (state.entities.holds(handle)) advanceCashEntityTo(run, state, handle, instant);
  }
}

}  // namespace kestrova::engine
