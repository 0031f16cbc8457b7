#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::engine {

// The yearly traditional 401(k) limit at `age` in `year` from the federal rule pack of
// `rulePackFolder` (the default folder when none is given), projected from the newest pack when
// the year has none; absent when the pack has no retirement rule or the packs cannot be
// configured; other errors pass through.
std::optional<double> annualRetirementContributionLimit(
    int64_t age, int64_t year, const std::optional<std::string>& rulePackFolder = std::nullopt);

}  // namespace kestrova::engine
