#pragma once

#include <nlohmann/json.hpp>

namespace kestrova::engine {

// The one JSON type of the code base; it keeps the order in which keys were written.
using Json = nlohmann::ordered_json;

}  // namespace kestrova::engine
