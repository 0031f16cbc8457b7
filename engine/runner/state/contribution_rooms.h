#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/runner/state/contributions_by_year.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/runner/state/scratch_loan.h"
#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// One owner's limited plan kind in one year: the limit, none when no limit applies, and what
// counts against it so far, so that each contribution reads its room without a look-up by year
// and owner. `fromRun` adds what recordRetirementContribution books for the year, as the run's
// contributions by year hold it.
struct ContributionRoom {
  int64_t year = 0;
  RetirementContributionType type = RetirementContributionType::traditional401k;
  OwnerNumber owner = 0;
  std::optional<double> limit;
  // Salary deferrals the household's tax context knows of, and the run's own contributions.
  double fromContext = 0;
  double fromRun = 0;
  // Where the run books the room's contributions, once it has through the room: the year's
  // contributions, which stay put while the run lasts, and the owner's place among them.
  YearContributions* booked = nullptr;
  size_t ownerPlace = 0;
};

// The rooms a run has opened, and the one it used last: a year's contributions mostly go to one.
struct ContributionRooms {
  explicit ContributionRooms(std::vector<ContributionRoom>* scratch = nullptr) : rooms(scratch) {}

  ScratchLoan<std::vector<ContributionRoom>> rooms;
  size_t lastUsed = 0;
};

}  // namespace kestrova::engine
