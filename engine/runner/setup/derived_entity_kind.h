#pragma once

#include <string_view>
#include <vector>

#include "engine/base/frequency.h"
#include "engine/runner/state/derived_entity_labels.h"
#include "engine/state/entity.h"
#include "engine/state/entity_type.h"

namespace kestrova::engine {

// One kind of entity a calculator derives from the holding it advances.
struct DerivedEntityKind {
  std::string_view suffix;
  std::string_view label;
  EntityType type;
  Frequency frequency;
};

// Appends the `kind` entity of `amount` derived from `holding`, unless the amount is close to
// zero. Its id and name come from `labels`, its inflation-adjusted value equals its value.
void appendDerivedEntity(std::vector<EntityPtr>& entities, const DerivedEntityLabels& labels,
                         const DerivedEntityKind& kind, double amount, const EntityPtr& holding);

}  // namespace kestrova::engine
