#pragma once

#include <cstdint>
#include <string>

#include "engine/base/ordered_map.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// Ends a run whose figures have left the range of a double, as amounts near 1e308 do once they
// grow: from then on every total is Infinity or NaN and nothing the run reports means anything.
// Checked once a year, at its end, on the run's entities: each value and inflation-adjusted
// value, then both net worths. Throws StateError "Projection figures are too large in <year>: "
// followed by what overflowed and its value.
void requireFiniteRunFigures(const OrderedMap<std::string, EntityPtr>& entitiesById, int64_t year);

}  // namespace kestrova::engine
