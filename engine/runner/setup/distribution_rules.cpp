/*
 * Works out which minimum-distribution rules apply to a household in a year, and from those of the
 * plan's first year the earliest year a member can reach a start age.
 */
#include "engine/runner/setup/distribution_rules.h"

#include <utility>

#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {

std::optional<DistributionRules> distributionRules(const FinancialPlanRunner& setup,
                                                   const std::optional<UserAccountContext>& household,
                                                   int64_t ruleYear) {
  // The plain checks come first because asking for the year's rule can mean reading a rule pack.
  if (!household || setup.rmdEligibleInvestmentAccounts().empty()) return std::nullopt;
  if (!isUnitedStatesCode(household->countryCode)) return std::nullopt;
  std::shared_ptr<const YearDistributionRule> rule = setup.requiredMinimumDistributionRule(ruleYear);
  if (!rule) return std::nullopt;
  return DistributionRules{*household, std::move(rule)};
}

std::optional<int64_t> firstPotentialRmdYear(const FinancialPlanRunner& setup) {
  const std::optional<DistributionRules> rules =
      distributionRules(setup, setup.userContext(), setup.plan().startDate.toUtc().year());
  if (!rules || rules->household.users.empty()) return std::nullopt;
  std::optional<int64_t> first;
  for (const RequiredMinimumDistributionCategoryRule* category : rules->yearRule->categoryOfAccount) {
    if (category == nullptr) continue;
    for (const UserProfile& user : rules->household.users) {
      const std::optional<int64_t> startAge = category->startAgeForBirthYear(user.birthYear);
      if (!startAge) continue;
      // With a start age of 73, a user born in 1955 gives 2028; another born in 1960 with 75 gives
      // 2035, so 2028 is kept.
      const int64_t year = user.birthYear + *startAge;
      if (!first || year < *first) first = year;
    }
  }
  return first;
}

}  // namespace kestrova::engine
