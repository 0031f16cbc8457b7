/*
 * Reads a flag stored under either of two keys, tried in order.
 */
#include "engine/plan/inflation_adjusted_flag.h"

#include "engine/base/json_read.h"

namespace kestrova::engine::plandecode {

bool inflationAdjustedFlag(const Json& object) {
  for (const char* key : {"isInflationAdjusted", "inflationAdjusted"}) {
    const Json* value = jsonread::find(object, key);
    // A boolean false also ends the search; a non-boolean value lets the next key decide.
    if (value != nullptr && value->is_boolean()) return value->get<bool>();
  }
  return false;
}

}  // namespace kestrova::engine::plandecode
