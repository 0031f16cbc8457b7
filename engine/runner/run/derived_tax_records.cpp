/*
 * Turns derived dividends, interest and capital gains into flows for the tax processor of a given
 * year. `forwardDerivedTaxRecord` runs the whole path: it finds the category, stops for kinds that
 * have none, resolves the treatment from the account, and passes both to `reportDerivedRecord`. A
 * caller that already knows category and treatment can start at that last step, with a bucket slot
 * of its own if it has one.
 */
#include "engine/runner/run/derived_tax_records.h"

#include <string>

#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/state/derived_yield_treatment.h"
#include "engine/state/casting.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
std::optional<PlanActionCategory> taxCategoryForDerivedRecord(const BasicEntity& entity) {
  switch (entity.entityType()) {
    case EntityType::dividend: return PlanActionCategory::dividendPayout;
    case EntityType::interest: return PlanActionCategory::interestAccrual;
    case EntityType::capitalGain: return PlanActionCategory::stockGrowth;
    default: return std::nullopt;
  }
}

TaxTreatment resolveTaxTreatmentForDerived(RunContext& run, const Entity& entity) {
  // Other entity classes, a debt for example, leave before any account is looked up.
  if (dynCast<BasicEntity>(&entity) == nullptr) return TaxTreatment::unknown;
  // The account decides only for these kinds: a dividend paid out as cash, say, needs no look-up.
  const EntityType type = entity.entityType();
  if (type != EntityType::dividend && type != EntityType::interest && type != EntityType::capitalGain) {
    return TaxTreatment::unknown;
  }
  // The sale test matters for gains alone: in a taxable account a gain whose id marks a realized
  // sale is taxable, while one still unrealized is tax-free.
  return derivedYieldTreatment(
      type, accountTypeForEntity(run, entity),
      type == EntityType::capitalGain && EntityAccountResolver::isRealizedSaleEntityId(entity.id));
}

void reportDerivedRecord(RunContext& run, const Entity& derived, PlanActionCategory category,
                         std::optional<std::string_view> sourceEntityId, TaxTreatment treatment, const DateTime& time) {
  // A slot never placed sends the flow to look for its bucket.
  TaxableBucketSlot unplaced;
  reportDerivedRecord(run, derived, category, sourceEntityId, treatment, time, unplaced);
}

void reportDerivedRecord(RunContext& run, const Entity& derived, PlanActionCategory category,
                         std::optional<std::string_view> sourceEntityId, TaxTreatment treatment, const DateTime& time,
                         TaxableBucketSlot& slot) {
  run.taxProcessorManager().consumeFlow(
      TaxableFlow::ofDerived(derived.entityType(), derived.value, treatment, category, derived.id), time,
      [&] {
        TaxableRecordTexts texts{.id = derived.id, .name = derived.name};
        if (sourceEntityId) texts.generatedFromId = std::string(*sourceEntityId);
        return texts;
      },
      slot);
}

void forwardDerivedTaxRecord(RunContext& run, const Entity& entity, const DateTime& time) {
  const auto* derived = dynCast<BasicEntity>(&entity);
  if (derived == nullptr) return;
  const auto category = taxCategoryForDerivedRecord(*derived);
  if (!category) return;
  // A view into the source's id, which `entity` keeps alive through `generatedFrom` for the length
  // of the call. It stays empty for a flow without a source.
  std::optional<std::string_view> sourceId;
  if (entity.generatedFrom) sourceId = entity.generatedFrom->id;
  // Every treatment is forwarded; the tax processor decides what counts.
  reportDerivedRecord(run, entity, *category, sourceId, resolveTaxTreatmentForDerived(run, entity), time);
}

}  // namespace kestrova::engine
