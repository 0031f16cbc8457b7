#pragma once

#include "engine/runner/state/owner_numbering.h"
#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// A retirement plan whose yearly contributions are limited, and the one person they count for, by
// the set-up's number.
struct ContributionTarget {
  RetirementContributionType type = RetirementContributionType::traditional401k;
  OwnerNumber owner = 0;
};

}  // namespace kestrova::engine
