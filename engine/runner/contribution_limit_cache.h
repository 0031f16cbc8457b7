#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// By year, owner and plan kind: the annual limit, none when no limit applies. Found by a key that
// views the owner's id, so that a look-up copies none.
using ContributionLimitCache =
    std::map<std::tuple<int64_t, std::string, RetirementContributionType>, std::optional<double>, std::less<>>;

}  // namespace kestrova::engine
