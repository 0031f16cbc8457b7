#include "engine/state/flow_entity.h"

namespace kestrova::engine {

void FlowEntity::applyPatch(const FlowPatch& patch) {
  if (patch.id) id = *patch.id;
  if (patch.name) name = *patch.name;
  if (patch.value) value = *patch.value;
  if (patch.inflationAdjustedValue) inflationAdjustedValue = *patch.inflationAdjustedValue;
  if (patch.generatedFrom) generatedFrom = *patch.generatedFrom;
  if (patch.frequency) eventFrequency = *patch.frequency;
  if (patch.annualAmount) annualAmount = *patch.annualAmount;
  if (patch.startDate) startDate = patch.startDate;
  if (patch.endDate) endDate = patch.endDate;
  if (patch.inflationBaseDate) inflationBaseDate = patch.inflationBaseDate;
  if (patch.clearStartAnchor) startAnchor.reset();
  if (patch.clearEndAnchor) {
    endAnchor.reset();
  } else if (patch.endAnchor) {
    endAnchor = patch.endAnchor;
  }
}

}  // namespace kestrova::engine
