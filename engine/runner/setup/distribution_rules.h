#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/runner/setup/year_distribution_rule.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

class FinancialPlanRunner;

// The household and the distribution rule that a year's minimum distributions follow.
// Refers to the household it was made from, which outlives it.
struct DistributionRules {
  const UserAccountContext& household;
  std::shared_ptr<const YearDistributionRule> yearRule;
};

// The rules for `household` in `ruleYear`; none outside the United States, without a household,
// pre-tax accounts or distribution rule.
std::optional<DistributionRules> distributionRules(const FinancialPlanRunner& setup,
                                                   const std::optional<UserAccountContext>& household,
                                                   int64_t ruleYear);

// The earliest year in which a member of the plan's household can owe a required minimum
// distribution from one of the start snapshot's pre-tax accounts, by the rules of the plan's
// first year; none outside the United States, without a household, members, pre-tax accounts
// or distribution rule.
std::optional<int64_t> firstPotentialRmdYear(const FinancialPlanRunner& setup);

}  // namespace kestrova::engine
