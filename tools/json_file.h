#pragma once

#include <cstddef>
#include <string>

#include "engine/base/json.h"

namespace kestrova::tools {

// The most bytes of one document the driver reads: far above any plan, state or request, and
// well below what would exhaust memory once parsed.
inline constexpr size_t maxJsonFileBytes = 16 * 1024 * 1024;

// The JSON object in `path`: every document the driver reads (plan, state, household) is one.
// A file that cannot be read, is larger than maxJsonFileBytes, is not JSON or holds another kind of value throws
// std::runtime_error with a message that names the file.
engine::Json readJsonFile(const std::string& path);

}  // namespace kestrova::tools
