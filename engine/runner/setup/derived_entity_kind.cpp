/*
 * Adds one computed amount to the caller's list as a shared, immutable entity tied to its holding,
 * and leaves the list as it was when the amount rounds to nothing; NaN is still appended.
 */
#include "engine/runner/setup/derived_entity_kind.h"

#include <memory>

#include "engine/runner/setup/financial_calculator.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {

void appendDerivedEntity(std::vector<EntityPtr>& entities, const DerivedEntityLabels& labels,
                         const DerivedEntityKind& kind, double amount, const EntityPtr& holding) {
  if (FinancialCalculator::isCloseToZero(amount)) return;
  entities.push_back(std::make_shared<const BasicEntity>(kind.type, labels.id(kind.suffix), labels.name(kind.label),
                                                         amount, kind.frequency, holding));
}

}  // namespace kestrova::engine
