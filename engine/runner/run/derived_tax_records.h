#pragma once

#include <optional>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/state/basic_entity.h"
#include "engine/tax/plan_action_category.h"
#include "engine/tax/tax_treatment.h"
#include "engine/tax/taxable_bucket_slot.h"

namespace kestrova::engine {

class RunContext;

// dividend → dividendPayout, interest → interestAccrual, capitalGain → stockGrowth; none for
// every other kind, which is not reported.
std::optional<PlanActionCategory> taxCategoryForDerivedRecord(const BasicEntity& entity);
// The treatment of a derived dividend, interest or gain by its account's type.
TaxTreatment resolveTaxTreatmentForDerived(RunContext& run, const Entity& entity);
// Hands the period record of derived flow `derived` (its id, name, type and value) to the tax
// processor of `time`'s year; through `slot`, the bucket slot of the flow's source, when given.
void reportDerivedRecord(RunContext& run, const Entity& derived, PlanActionCategory category,
                         std::optional<std::string_view> sourceEntityId, TaxTreatment treatment, const DateTime& time);
void reportDerivedRecord(RunContext& run, const Entity& derived, PlanActionCategory category,
                         std::optional<std::string_view> sourceEntityId, TaxTreatment treatment, const DateTime& time,
                         TaxableBucketSlot& slot);
// Hands a derived dividend, interest or gain to the tax processor of `time`'s year; other kinds
// are not reported.
void forwardDerivedTaxRecord(RunContext& run, const Entity& entity, const DateTime& time);

}  // namespace kestrova::engine
