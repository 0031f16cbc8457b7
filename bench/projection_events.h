#pragma once

#include <cstdint>

#include "bench/many_items_plan.h"

namespace kestrova::engine {
class PlanExecution;
}

namespace kestrova::bench {

// Runs the execution to its end and gives the events it processed; a run that runs out of money
// has still processed its events. Out of line: the runner's headers do not build beside Qt's.
int64_t processAll(engine::PlanExecution& execution);

// The events of the plan's projection with yearly summaries: a run that keeps its detail merges
// none, as a batch run of a simulation does.
int64_t projectionEvents(const ManyItemsPlan& inputs);

}  // namespace kestrova::bench
