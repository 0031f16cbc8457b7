#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::tools {

// kestrova-engine next-dates --frequency F --from ISO [--count N] [--interval-months N]
//                            [--start ISO] [--reset ISO]
// Lists the next occurrences of a recurring flow as ISO texts. The millisecond tag of every
// occurrence is that of --from. With --interval-months the flow is bucketed as a run in that
// precision would bucket it; the run starts at --start (default: --from) and resets balances on
// --reset when given.
engine::Json nextDatesCommand(const std::vector<std::string>& arguments);

inline constexpr const char* nextDatesUsage =
    "next-dates --frequency F --from ISO [--count N] [--interval-months N] [--start ISO] [--reset ISO]";

}  // namespace kestrova::tools
