#pragma once

#include <string>

#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// A retirement plan whose yearly contributions are limited, and the one person they count for.
struct ContributionTarget {
  RetirementContributionType type = RetirementContributionType::traditional401k;
  std::string ownerId;
};

}  // namespace kestrova::engine
