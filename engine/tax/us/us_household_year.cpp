#include "engine/tax/us/us_household_year.h"

#include <utility>

namespace kestrova::engine {

std::shared_ptr<const UsHouseholdYear> UsHouseholdYear::of(const std::optional<UserAccountContext>& household,
                                                           int64_t year) {
  UsHouseholdYear figures{.year = year, .ageCounts = countAgesAtLeast(household, year)};
  figures.factAgeCounts = std::make_shared<const TaxAgeCounts>(figures.ageCounts.countsByAge);
  return std::make_shared<const UsHouseholdYear>(std::move(figures));
}

}  // namespace kestrova::engine
