#pragma once

#include "engine/base/date_time.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

class RunContext;

// The plan gives a cash interest rate at `instant`.
bool hasCashInterestAssumption(RunContext& run, const DateTime& instant);
// Whether interest booked on `state` reaches the year's tax processor: work on a copy of the
// run's state that the run never takes over reports nothing.
enum class InterestReporting { report, skip };

// Books the interest of the entry under `handle`, which the entities hold, up to `instant` and
// reports it to the year's tax unless `reporting` skips it or `state` is a preview's copy; nothing
// for an entry that is not cash.
void advanceCashEntityTo(RunContext& run, RunState& state, EntityHandle handle, const DateTime& instant,
                         InterestReporting reporting = InterestReporting::report);
// Books the interest of every run-made cash entity up to `instant`.
void advanceRuntimeCashEntities(RunContext& run, RunState& state, const DateTime& instant);

}  // namespace kestrova::engine
