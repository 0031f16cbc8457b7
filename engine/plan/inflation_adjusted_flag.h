#pragma once

#include "engine/base/json.h"

namespace kestrova::engine::plandecode {

// "isInflationAdjusted" when it is a boolean, else "inflationAdjusted" when it is one, else
// false: older documents used the first key, the writer writes the second.
bool inflationAdjustedFlag(const Json& object);

}  // namespace kestrova::engine::plandecode
