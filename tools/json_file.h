#pragma once

#include <string>

#include "engine/base/json.h"

namespace kestrova::tools {

// The JSON document in `path`. A file that cannot be read or parsed throws std::runtime_error
// with a message that names the file.
engine::Json readJsonFile(const std::string& path);

}  // namespace kestrova::tools
