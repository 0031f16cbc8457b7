#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/state/user_account_context.h"
#include "engine/tax/tax_age_counts.h"
#include "engine/tax/us/us_household_ages.h"

namespace kestrova::engine {

// The figures of a tax year that come from the household alone, so that no inflation changes
// them. Read only once made: the calculators of one household and year, in every run of a set-up,
// share one.
struct UsHouseholdYear {
  int64_t year = 0;
  AgeCountsAtLeast ageCounts;
  // The same counts in the form rule facts share; never null.
  std::shared_ptr<const TaxAgeCounts> factAgeCounts;

  static std::shared_ptr<const UsHouseholdYear> of(const std::optional<UserAccountContext>& household, int64_t year);
};

}  // namespace kestrova::engine
