#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/withdrawal_rule_view.h"
#include "engine/runner/state/cash_availability.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/state/income_type.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// An id a withdrawal rule names, numbered once: the account of that id, as its place among the keys
// of the accounts table, and the entity, as its set-up number. A strategy token names the account
// when there is one; a preferred cash id always names the entity, which an id the set-up never met
// leaves default, holding no entry. The id is the rule's own, for the gate.
struct NumberedWithdrawalId {
  const std::string* id = nullptr;
  size_t accountPlace = HoldingAccounts::notInTable;
  SetUpHandle entity;
  // The same id stands earlier in the rule's list: a funding draws on it once.
  bool repeats = false;

  bool namesAccount() const { return accountPlace != HoldingAccounts::notInTable; }
};

// The ids of one withdrawal rule, numbered: the tokens of a strategy by account order and the
// preferred cash ids, each list in the rule's order, a repeat included.
struct NumberedWithdrawalRule {
  std::vector<NumberedWithdrawalId> orderedIds;
  std::vector<NumberedWithdrawalId> preferredCash;

  // The ids stay those of `rule`, which must outlive the answer.
  static NumberedWithdrawalRule of(const WithdrawalRuleView& rule,
                                   const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                                   const EntityHandles& setUp);
};

// The rule of every expense type of one policy and its cash floors, numbered once for every run
// of a set-up. Valid while the policy lives.
class NumberedWithdrawalPolicy {
 public:
  NumberedWithdrawalPolicy(const ExpenseWithdrawalPolicy& policy,
                           const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                           const EntityHandles& setUp);

  const NumberedWithdrawalRule& ruleFor(ExpenseType type) const { return rules_[static_cast<size_t>(type)]; }
  const AccountCashFloors& cashFloors() const { return cashFloors_; }

 private:
  std::array<NumberedWithdrawalRule, expenseTypeNames.names.size()> rules_;
  AccountCashFloors cashFloors_;
};

}  // namespace kestrova::engine
