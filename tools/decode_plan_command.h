#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::tools {

// kestrova-engine decode-plan FILE [--recovery-id ID --recovery-name N --recovery-start ISO
//                                   --recovery-end ISO]
// Reads a stored plan document tolerantly and returns
// {"plan": <canonical JSON>, "warnings": [{"path": …, "message": …}]}.
engine::Json decodePlanCommand(const std::vector<std::string>& arguments);

inline constexpr const char* decodePlanUsage =
    "decode-plan FILE [--recovery-id ID --recovery-name N --recovery-start ISO --recovery-end ISO]";

}  // namespace kestrova::tools
