#pragma once

#include <ostream>

#include "engine/api/finance_engine_api.h"
#include "tools/run_inputs.h"

namespace kestrova::tools {

// What `run` tells on stderr beside the run it prints, one line each: every repair of the plan
// decoder ("warning: <path>: <message>"), then a note when the run starts after the last day
// of the plan's run (its stored end, or the household's longevity when the milestones decide
// it), which projects nothing.
void writeRunNotes(const RunInputs& inputs, const engine::RunPlanOptions& options, std::ostream& out);

}  // namespace kestrova::tools
