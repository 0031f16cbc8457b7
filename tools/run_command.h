#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::tools {

// kestrova-engine run --plan P --state S [--household H] [--rule-packs DIR] [--run-start ISO]
//                     [--detailed]
// Projects the plan once from the state (dated today, or the run start) and prints the
// projection run; --detailed keeps a detailed snapshot per year. The plan decoder's repairs and
// a run start after the plan's end are told on `notes`.
engine::Json runCommand(const std::vector<std::string>& arguments, std::ostream& notes);

inline constexpr const char* runUsage =
    "run --plan P --state S [--household H] [--rule-packs DIR] [--run-start ISO] [--detailed]";

}  // namespace kestrova::tools
