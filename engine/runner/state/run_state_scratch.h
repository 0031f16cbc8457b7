#pragma once

#include <memory>
#include <vector>

#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

// Working copies of a run's holdings for settlement previews, conversion candidates and funding
// trials, which work on a copy and drop it. A copy's storage is kept from one use to the next, so
// copying the run again mostly assigns values into the vectors and ledgers the last copy made.
class RunStateScratch {
 public:
  // One working copy, handed back when the lease ends. Leases may nest: each has its own copy.
  class Lease {
   public:
    explicit Lease(RunStateScratch& owner);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // The copy made equal to a new RunState holding `state`'s entities, cost basis, holding
    // ledgers and valuation marks, and the given previewCopy flag: it keeps no detail of its
    // period.
    RunState& copyOf(const RunState& state, bool previewCopy);

   private:
    RunStateScratch& owner_;
    std::unique_ptr<RunState> copy_;
  };

 private:
  std::vector<std::unique_ptr<RunState>> spares_;
};

}  // namespace kestrova::engine
