/*
 * Holds one bool that starts false each time it is built and is replaced through setState by set.
 */
#include "app/state/solver/solver_search_trace_switch.h"

namespace kestrova::app {

bool SolverSearchTraceSwitch::build(reactive::Ref&) {
  return false;
}

void SolverSearchTraceSwitch::set(bool shown) {
  setState(shown);
}

const reactive::NotifierProvider<SolverSearchTraceSwitch> showSolverSearchTraceProvider(
    "showSolverSearchTraceProvider");

}  // namespace kestrova::app
