/*
 * Pairs a year's distribution rule with one category pointer per account, in list order.
 */
#include "engine/runner/setup/year_distribution_rule.h"

#include <optional>
#include <string_view>
#include <utility>

#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

std::shared_ptr<const YearDistributionRule> YearDistributionRule::of(
    std::shared_ptr<const RequiredMinimumDistributionRule> rule, const std::vector<InvestmentAccountPtr>& accounts) {
  if (!rule) return nullptr;
  auto made = std::make_shared<YearDistributionRule>();
  for (const InvestmentAccountPtr& account : accounts) {
    const std::optional<std::string_view> category = InvestmentAccountMetaRegistry::getMeta(account->type).rmdCategory;
    // Null is pushed as well, so that places keep matching the accounts.
    made->categoryOfAccount.push_back(category ? rule->categories.find(*category) : nullptr);
  }
  // Moved only after the loop has read it; holding the rule keeps the category pointers alive.
  made->rule = std::move(rule);
  return made;
}

}  // namespace kestrova::engine
