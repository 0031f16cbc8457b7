/*
 * Turns the ids of a withdrawal rule into handles and account places, keeping the rule's order and
 * any repeated id.
 */
#include "engine/runner/setup/withdrawal_rule_numbers.h"

#include <string>
#include <variant>

#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {

WithdrawalRuleNumbers WithdrawalRuleNumbers::of(const WithdrawalRule& rule, const AccountTables& accounts,
                                                const EntityHandles* handles) {
  const auto numberOf = [handles](const std::string& id) {
    return handles != nullptr ? handles->setUpHandleOf(id) : SetUpHandle{};
  };
  WithdrawalRuleNumbers numbers;
  for (const std::string& id : rule.preferredCashEntityIds) numbers.preferredCash.push_back(numberOf(id));
  const auto* byAccount =
      rule.withdrawStrategy ? std::get_if<ByAccountOrderWithdrawStrategy>(&*rule.withdrawStrategy) : nullptr;
  if (byAccount != nullptr) {
    for (const std::string& id : byAccount->orderedIds) {
      // An id that names no account still gets an entry, with HoldingAccounts::notInTable as its
      // place, so the drawing order keeps its length and positions.
      numbers.orderedIds.push_back(
          {.accountPlace = HoldingAccounts::placeIn(accounts.accountTypeById, id), .entity = numberOf(id)});
    }
  }
  return numbers;
}

}  // namespace kestrova::engine
