/*
 * Narrows an entity to a BasicEntity of one wanted type; a mismatch in either the class or the
 * type gives null.
 */
#include "engine/runner/state/basic_entity_of_type.h"

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

const BasicEntity* basicEntityOfType(const Entity* entity, EntityType type) {
  const auto* basic = dynCast<BasicEntity>(entity);
  return basic != nullptr && basic->entityType() == type ? basic : nullptr;
}

}  // namespace kestrova::engine
