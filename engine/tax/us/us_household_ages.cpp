#include "engine/tax/us/us_household_ages.h"

namespace kestrova::engine {

std::optional<double> AgeCountsAtLeast::at(int64_t age) const {
  if (age < 0 || age >= static_cast<int64_t>(countsByAge.size())) return std::nullopt;
  return countsByAge[static_cast<size_t>(age)];
}

AgeCountsAtLeast countAgesAtLeast(const std::optional<UserAccountContext>& household, int64_t year) {
  constexpr int64_t oldestAge = 150;
  AgeCountsAtLeast counts;
  if (household && !household->users.empty()) {
    counts.countsByAge.assign(oldestAge + 1, 0.0);
    // Each member counts for every age up to their own.
    for (const auto& user : household->users) {
      const int64_t age = user.ageAtYearEnd(year);
      for (int64_t k = 0; k <= age; ++k) counts.countsByAge[static_cast<size_t>(k)] += 1;
    }
  }
  return counts;
}

std::optional<int64_t> memberAgeAtYearEnd(const std::optional<UserAccountContext>& household, const std::string& userId,
                                          int64_t year) {
  if (!household) return std::nullopt;
  const auto member = household->byId(userId);
  if (!member) return std::nullopt;
  return member->ageAtYearEnd(year);
}

double standardDeductionFor(const TaxFilingStatusRule& rule, const AgeCountsAtLeast& ages) {
  if (rule.additionalStandardDeductionAge65 == 0) return rule.standardDeductionAmount;
  const double seniors = ages.at(65).value_or(0.0);
  return rule.standardDeductionAmount + rule.additionalStandardDeductionAge65 * seniors;
}

}  // namespace kestrova::engine
