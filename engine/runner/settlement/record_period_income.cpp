/*
 * Moves the parameters into a record: the first four go to the PlanAction base, the others to the
 * fields RecordPeriodIncome adds.
 */
#include "engine/runner/settlement/record_period_income.h"

#include <utility>

namespace kestrova::engine {

RecordPeriodIncome::RecordPeriodIncome(RecordPeriodIncomeParams params)
    : PlanAction(std::move(params.eventId), params.category, params.amount, std::move(params.details)),
      entityId(std::move(params.entityId)),
      name(std::move(params.name)),
      entityType(params.entityType),
      sourceEntityId(std::move(params.sourceEntityId)),
      taxTreatment(params.taxTreatment) {}

}  // namespace kestrova::engine
