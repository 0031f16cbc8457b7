/*
 * Turns the ids of withdrawal rules into places and set-up handles, one rule for each expense
 * type. Each id goes through the same helper, which looks it up both as an account and as an
 * entity, so one id may carry both. The results point at the strings of the policy and copy none.
 */
#include "engine/runner/setup/numbered_withdrawal_policy.h"

#include <algorithm>
#include <variant>

namespace kestrova::engine {
namespace {

NumberedWithdrawalId numbered(const std::string& id, const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                              const EntityHandles& setUp) {
  return {.id = &id, .accountPlace = HoldingAccounts::placeIn(accountTypes, id), .entity = setUp.setUpHandleOf(id)};
}

}  // namespace

NumberedWithdrawalRule NumberedWithdrawalRule::of(const WithdrawalRuleView& rule,
                                                  const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                                                  const EntityHandles& setUp) {
  NumberedWithdrawalRule numberedRule;
  // A rule with no strategy, or with one of another kind, leaves orderedIds empty.
  if (const auto* byAccount =
          rule.withdrawStrategy ? std::get_if<ByAccountOrderWithdrawStrategy>(&*rule.withdrawStrategy) : nullptr) {
    for (const std::string& token : byAccount->orderedIds) {
      const auto same = [&token](const NumberedWithdrawalId& listed) { return *listed.id == token; };
      NumberedWithdrawalId id = numbered(token, accountTypes, setUp);
      // Runs before the push, so a token is compared only with earlier ones: in "a", "b", "a" just
      // the third is marked.
      id.repeats = std::any_of(numberedRule.orderedIds.begin(), numberedRule.orderedIds.end(), same);
      numberedRule.orderedIds.push_back(id);
    }
  }
  for (const std::string& id : rule.preferredCashEntityIds) {
    numberedRule.preferredCash.push_back(numbered(id, accountTypes, setUp));
  }
  return numberedRule;
}

NumberedWithdrawalPolicy::NumberedWithdrawalPolicy(const ExpenseWithdrawalPolicy& policy,
                                                   const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                                                   const EntityHandles& setUp)
    : cashFloors_(policy.minimumCashByAccountId, accountTypes) {
  // The enum's value is the index, as in ruleFor.
  for (size_t type = 0; type < rules_.size(); ++type) {
    rules_[type] = NumberedWithdrawalRule::of(policy.ruleViewFor(static_cast<ExpenseType>(type)), accountTypes, setUp);
  }
}

}  // namespace kestrova::engine
