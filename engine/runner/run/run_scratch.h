#pragma once

#include <vector>

#include "engine/runner/run/withdrawal_lists.h"
#include "engine/runner/schedule/schedule_replay_scratch.h"
#include "engine/runner/settlement/tax_processor_manager.h"
#include "engine/runner/setup/run_assumptions.h"
#include "engine/runner/state/contribution_limit_cache.h"
#include "engine/runner/state/contribution_rooms.h"
#include "engine/runner/state/contributions_by_year.h"
#include "engine/runner/state/preview_accrual_profiles.h"

namespace kestrova::engine {

// What a run reuses from the runs before it: storage its parts grew, handed to the parts of the
// next run, which start from it cleared, so that a batch of runs stops allocating once the first
// runs grew what the plan needs. Owned by whoever makes the runs one after another, one for each
// thread; a part takes its storage for the run and gives it back at the run's end.
struct RunScratch {
  RunAssumptions::Scratch assumptions;
  TaxProcessorManager::Scratch taxYears;
  ContributionsByYear::Years retirementContributionsByYear;
  ContributionLimitCache::Entries contributionLimits;
  std::vector<ContributionRoom> contributionRooms;
  PreviewAccrualProfiles::Scratch previewAccrualProfiles;
  WithdrawalLists::Scratch withdrawals;
  ScheduleReplayScratch schedule;
};

}  // namespace kestrova::engine
