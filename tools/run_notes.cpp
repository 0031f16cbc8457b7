#include "tools/run_notes.h"

#include "engine/plan/anchor_resolution.h"
#include "engine/runner/recurrence.h"

namespace kestrova::tools {

using namespace kestrova::engine;

void writeRunNotes(const RunInputs& inputs, const RunPlanOptions& options, std::ostream& out) {
  for (const auto& warning : inputs.planWarnings) out << "warning: " << warning.path << ": " << warning.message << '\n';

  const DateTime runStart = options.runStart.value_or(inputs.state.currentDate);
  const DateTime end = resolvePlanRuntimeEndDate(inputs.plan, inputs.householdOrNull());
  // A run goes on to the last millisecond of its end day.
  if (runStart.isAfter(endOfDay(end))) {
    out << "note: the run starts " << runStart.toIso8601String() << ", after the plan's end " << end.toIso8601String()
        << "; nothing is projected\n";
  }
}

}  // namespace kestrova::tools
