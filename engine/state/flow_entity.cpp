/*
 * Fills the fields that incomes and expenses share and patches them in place on a copy.
 */
#include "engine/state/flow_entity.h"

#include <utility>

namespace kestrova::engine {

FlowEntity::FlowEntity(EntityKind kind, EntityType type, FlowParams flow)
    : Entity(kind, type),
      annualAmount(flow.annualAmount),
      ownerId(std::move(flow.ownerId)),
      annualGrowthRate(flow.annualGrowthRate),
      isInflationAdjusted(flow.isInflationAdjusted),
      inflationBaseDate(flow.inflationBaseDate),
      startAnchor(std::move(flow.startAnchor)),
      endAnchor(std::move(flow.endAnchor)) {
  // These members belong to Entity, so the initializer list above cannot name them.
  id = std::move(flow.id);
  name = std::move(flow.name);
  value = flow.value;
  inflationAdjustedValue = flow.inflationAdjustedValue.value_or(flow.value);
  generatedFrom = std::move(flow.generatedFrom);
  eventFrequency = flow.frequency;
  startDate = flow.startDate;
  endDate = flow.endDate;
}

// Nothing is derived again: a patch of the value alone leaves the adjusted value and the yearly
// amount as they were.
void FlowEntity::applyPatch(const FlowPatch& patch) {
  if (patch.id) id = *patch.id;
  if (patch.name) name = *patch.name;
  if (patch.value) value = *patch.value;
  if (patch.inflationAdjustedValue) inflationAdjustedValue = *patch.inflationAdjustedValue;
  if (patch.generatedFrom) generatedFrom = *patch.generatedFrom;
  if (patch.frequency) eventFrequency = *patch.frequency;
  if (patch.annualAmount) annualAmount = *patch.annualAmount;
  // An empty optional means keep, so a patch can set or move a date but cannot remove one.
  if (patch.startDate) startDate = patch.startDate;
  if (patch.endDate) endDate = patch.endDate;
  if (patch.inflationBaseDate) inflationBaseDate = patch.inflationBaseDate;
  if (patch.clearStartAnchor) startAnchor.reset();
  // The flag is tested first, so it wins over an end anchor given in the same patch.
  if (patch.clearEndAnchor) {
    endAnchor.reset();
  } else if (patch.endAnchor) {
    endAnchor = patch.endAnchor;
  }
}

}  // namespace kestrova::engine
