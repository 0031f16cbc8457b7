#pragma once

#include "engine/base/date_time.h"

namespace kestrova::engine {

// A run plays the plan from its start (the state's current date) to the last moment of the plan's
// runtime end day. ArgumentError naming both dates when the run starts after that moment: the
// plan is over, and a run of it would report its starting balances as an outcome.
void requirePlanEndsAfterRunStart(const DateTime& planEnd, const DateTime& runStart);

}  // namespace kestrova::engine
