/*
 * Refuses a run that starts after the plan's last day.
 */
#include "engine/runner/schedule/plan_run_window.h"

#include "engine/base/errors.h"
#include "engine/runner/schedule/recurrence.h"

namespace kestrova::engine {

void requirePlanEndsAfterRunStart(const DateTime& planEnd, const DateTime& runStart) {
  // A start on the end day itself still passes, up to 23:59:59.999, whatever time of day planEnd
  // carries.
  if (!runStart.isAfter(endOfDay(planEnd))) return;
  throw ArgumentError("plan.endDate " + planEnd.toIso8601String() + " lies before the run's start " +
                          runStart.toIso8601String() + ": the plan is over and nothing can be projected",
                      "endDate");
}

}  // namespace kestrova::engine
