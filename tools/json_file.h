#pragma once

#include <string>

#include "engine/base/json.h"

namespace kestrova::tools {

// The JSON object in `path`: every document the driver reads (plan, state, household) is one.
// A file that cannot be read, is not JSON or holds another kind of value throws
// std::runtime_error with a message that names the file.
engine::Json readJsonFile(const std::string& path);

}  // namespace kestrova::tools
