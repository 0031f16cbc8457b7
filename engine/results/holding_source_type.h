#pragma once

#include <optional>

#include "engine/state/entity.h"

namespace kestrova::engine {

// Whether `type` is that of a holding an investment flow comes from: cash, a bond or a stock.
bool isHoldingSourceType(EntityType type);

// The type of the nearest cash, bond or stock holding among `parent` and the ancestors after it,
// the first ancestors of the entity derived from `parent`; none within six levels.
std::optional<EntityType> holdingSourceTypeFrom(const Entity* parent);

}  // namespace kestrova::engine
