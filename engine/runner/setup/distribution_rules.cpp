#include "engine/runner/setup/distribution_rules.h"

#include <string_view>
#include <utility>

#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/state/investment_account_type.h"
#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {

std::optional<DistributionRules> distributionRules(const FinancialPlanRunner& setup,
                                                   const std::optional<UserAccountContext>& household,
                                                   int64_t ruleYear) {
  if (!household || setup.rmdEligibleInvestmentAccounts().empty()) return std::nullopt;
  if (!isUnitedStatesCode(household->countryCode)) return std::nullopt;
  std::shared_ptr<const RequiredMinimumDistributionRule> rule = setup.requiredMinimumDistributionRule(ruleYear);
  if (!rule) return std::nullopt;
  return DistributionRules{*household, std::move(rule)};
}

const RequiredMinimumDistributionCategoryRule* categoryFor(const RequiredMinimumDistributionRule& rule,
                                                           const InvestmentAccount& account) {
  const std::optional<std::string_view> category = InvestmentAccountMetaRegistry::getMeta(account.type).rmdCategory;
  return category ? rule.categories.find(*category) : nullptr;
}

std::optional<int64_t> firstPotentialRmdYear(const FinancialPlanRunner& setup) {
  const std::optional<DistributionRules> rules =
      distributionRules(setup, setup.userContext(), setup.plan().startDate.toUtc().year());
  if (!rules || rules->household.users.empty()) return std::nullopt;
  std::optional<int64_t> first;
  for (const InvestmentAccountPtr& account : setup.rmdEligibleInvestmentAccounts()) {
    const RequiredMinimumDistributionCategoryRule* category = categoryFor(*rules->rule, *account);
    if (category == nullptr) continue;
    for (const UserProfile& user : rules->household.users) {
      const std::optional<int64_t> startAge = category->startAgeForBirthYear(user.birthYear);
      if (!startAge) continue;
      const int64_t year = user.birthYear + *startAge;
      if (!first || year < *first) first = year;
    }
  }
  return first;
}

}  // namespace kestrova::engine
