#pragma once

#include <cstddef>

#include "engine/runner/entity_trial_log.h"
#include "engine/runner/run_entities.h"
#include "engine/runner/run_state.h"

namespace kestrova::engine {

// A trial on a run's own state, in place of a working copy of it: while it lasts the state keeps
// nothing, as a copy would (no detail kept, the given previewCopy flag), and its end takes back
// what the entries changed, drops whatever the trial added to the period's lists and puts the
// flags back. Nothing a trial runs reads those lists, so the run's entries in them may stay.
// Trials nest as the entries' trials do.
class RunStateTrial {
 public:
  RunStateTrial(RunState& state, EntityTrialLog& log, bool previewCopy);
  ~RunStateTrial();
  RunStateTrial(const RunStateTrial&) = delete;
  RunStateTrial& operator=(const RunStateTrial&) = delete;

 private:
  // The state's flags and the lengths of its period's lists when the trial began.
  struct Before {
    size_t periodDerived = 0;
    size_t periodTaxEntities = 0;
    size_t periodYields = 0;
    size_t yieldSources = 0;
    size_t periodExpenses = 0;
    size_t periodIncomes = 0;
    bool keepDetail = false;
    bool keepEntityDetails = false;
    bool yieldsAsFigures = false;
    bool previewCopy = false;
  };

  RunState& state_;
  Before before_;
  RunEntities::Trial entries_;
};

}  // namespace kestrova::engine
