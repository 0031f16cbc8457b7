#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kestrova::tools {

// kestrova-engine schedule --plan P --state S [--household H] [--interval-months N]
// Writes every scheduled event of a run of the plan from the state (dated today) as one JSON
// object per line, in queue order: {"time", "kind", "tag", "entity"?, "windowStart"?,
// "bucketEnd"?}. Minimum-distribution events need the tax rules and are not listed yet.
void scheduleCommand(const std::vector<std::string>& arguments, std::ostream& out);

inline constexpr const char* scheduleUsage = "schedule --plan P --state S [--household H] [--interval-months N]";

}  // namespace kestrova::tools
