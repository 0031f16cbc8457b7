#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/early_retirement_withdrawal_mode.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/plan/withdrawal_rule_view.h"
#include "engine/state/income_type.h"

namespace kestrova::engine {

// How a plan's expenses and taxes are funded: rules for particular expense types, cash floors,
// the early-withdrawal gate and a default rule for everything else. Default-constructed: no
// per-expense rules, no floors, mode blocked, and the default rule of WithdrawalRule.
struct ExpenseWithdrawalPolicy {
  OrderedMap<ExpenseType, WithdrawalRule> perExpenseRules;
  // The least balance left in each listed cash account when cash is drawn.
  OrderedMap<std::string, double> minimumCashByAccountId;
  // The least total cash left across all cash when cash is drawn.
  std::optional<double> minimumTotalCash;
  EarlyRetirementWithdrawalMode earlyRetirementWithdrawalMode = EarlyRetirementWithdrawalMode::blocked;
  // The default rule, with the meanings of WithdrawalRule.
  std::optional<WithdrawStrategy> withdrawStrategy;
  std::vector<std::string> preferredCashEntityIds;
  bool allowUseAllCashProportionally = WithdrawalRule{}.allowUseAllCashProportionally;
  bool allowSellNonCashIfInsufficient = WithdrawalRule{}.allowSellNonCashIfInsufficient;
  std::vector<EntityType> nonCashSellOrder = WithdrawalRule{}.nonCashSellOrder;

  // The per-expense rule of `expenseType`, else the default rule. Runs ask for customExpense
  // where they need the general rule (tax payments, set-up checks), so a customExpense rule
  // governs those too.
  WithdrawalRule ruleFor(ExpenseType expenseType) const;
  // The same rule read in place.
  WithdrawalRuleView ruleViewFor(ExpenseType expenseType) const;
  // A rule made of the policy's five default-rule fields.
  WithdrawalRule defaultRule() const;
  // Replaces the five default-rule fields with those of `rule`.
  void setDefaultRule(WithdrawalRule rule);

  ExpenseWithdrawalPolicy copyWithEarlyRetirementWithdrawalMode(EarlyRetirementWithdrawalMode mode) const;

  // The plan's "expensePolicy" object.
  Json toJson() const;
  // The plan's "taxPolicy" object: the older form, the default rule's four plain fields only.
  Json toTaxPolicyJson() const;
};

}  // namespace kestrova::engine
