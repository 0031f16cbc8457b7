#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// By year, owner and plan kind: the annual limit, none when no limit applies.
using ContributionLimitCache =
    std::map<std::tuple<int64_t, std::string, RetirementContributionType>, std::optional<double>>;

}  // namespace kestrova::engine
