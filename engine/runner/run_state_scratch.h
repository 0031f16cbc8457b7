#pragma once

#include <memory>
#include <vector>

#include "engine/runner/entity_trial_log.h"
#include "engine/runner/run_state.h"

namespace kestrova::engine {

// Working copies of a run's holdings for settlement previews and conversion candidates. A copy's
// storage is kept from one use to the next, so copying the run again mostly assigns values into
// the strings, nodes and vectors the last copy made.
class RunStateScratch {
 public:
  // One working copy, handed back when the lease ends. Leases may nest: each has its own copy.
  class Lease {
   public:
    explicit Lease(RunStateScratch& owner);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // The copy made equal to a new RunState holding `state`'s entities, cost basis and holding
    // ledgers, its valuation marks too when `withAccrualMarks`, and the given previewCopy flag.
    RunState& copyOf(const RunState& state, bool withAccrualMarks, bool previewCopy);

   private:
    RunStateScratch& owner_;
    std::unique_ptr<RunState> copy_;
  };

  // The log of trials made on a run's own entries, kept from one trial to the next.
  EntityTrialLog& trialLog() { return trialLog_; }

 private:
  std::vector<std::unique_ptr<RunState>> spares_;
  EntityTrialLog trialLog_;
};

}  // namespace kestrova::engine
