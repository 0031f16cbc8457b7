#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"

// Reading rules shared by the simulation's documents, on top of the strict helpers of
// engine/base/json_read.h.
namespace kestrova::engine::simulationfields {

// The object under `key`; anything else, absence included, reads as an empty object.
Json objectOrEmpty(const Json& object, std::string_view key);

// The object `value` is: null reads as an empty object; any other kind is an ArgumentError
// "Expected an object but got: <value>".
Json requiredObjectOrNull(const Json& value);

// The text under `key` without surrounding white space, none when absent; TypeError for
// another kind.
std::optional<std::string> trimmedText(const Json& object, std::string_view key);

// The number under `key`, none when absent; TypeError for another kind. Unlike the readers of
// outside documents it keeps NaN and infinities, which a run's figures may be.
std::optional<double> optionalReal(const Json& object, std::string_view key);

}  // namespace kestrova::engine::simulationfields
