#pragma once

#include "engine/state/entity.h"
#include "engine/state/entity_type.h"

namespace kestrova::engine {

class BasicEntity;

// `entity` when it is a holding or derived flow of `type`, else null.
const BasicEntity* basicEntityOfType(const Entity* entity, EntityType type);

}  // namespace kestrova::engine
