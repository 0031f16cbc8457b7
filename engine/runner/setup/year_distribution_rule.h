#pragma once

#include <memory>
#include <vector>

#include "engine/state/investment_account.h"
#include "engine/tax/rules/required_minimum_distribution_rule.h"

namespace kestrova::engine {

// The minimum-distribution rule of one year with the category of each account that can owe a
// distribution, found once by the account kind's category name so that a run reads it by the
// account's place in the list.
struct YearDistributionRule {
  std::shared_ptr<const RequiredMinimumDistributionRule> rule;
  // By place in the accounts the rule was made for; null where the rule has no category for the
  // account's kind.
  std::vector<const RequiredMinimumDistributionCategoryRule*> categoryOfAccount;

  // Null for no rule.
  static std::shared_ptr<const YearDistributionRule> of(std::shared_ptr<const RequiredMinimumDistributionRule> rule,
                                                        const std::vector<InvestmentAccountPtr>& accounts);
};

}  // namespace kestrova::engine
