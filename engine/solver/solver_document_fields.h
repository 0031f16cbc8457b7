#pragma once

#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"

// Reading rules shared by the solver's result and progress documents, on top of those of the
// simulation's documents: a present value of the wrong kind is a TypeError, null counts as absent.
namespace kestrova::engine::solverfields {

// The object under `key`; none when it is missing or of any other kind.
const Json* objectAt(const Json& object, std::string_view key);

// The list under `key`; none when it is missing or null, TypeError for any other kind.
const Json* optionalList(const Json& object, std::string_view key);

// An object's values as reals under their keys; TypeError for a value that is not a number,
// null included. Anything but an object (none included) gives an empty map.
OrderedMap<std::string, double> readDoubleMap(const Json* value);
Json doubleMapToJson(const OrderedMap<std::string, double>& map);

}  // namespace kestrova::engine::solverfields
