/*
 * Picks the withdrawal rule for an expense type and writes the policy as JSON. The default rule is
 * spread over five fields of the policy; defaultRuleOf gathers them, and both the fallback of
 * ruleViewFor and defaultRule go through it, so a further default-rule field has to be added there
 * and in setDefaultRule.
 */
#include "engine/plan/expense_withdrawal_policy.h"

namespace kestrova::engine {
namespace {

// The view reads the policy's lists in place, so it must not outlive the policy.
WithdrawalRuleView defaultRuleOf(const ExpenseWithdrawalPolicy& policy) {
  return {policy.withdrawStrategy, policy.preferredCashEntityIds, policy.allowUseAllCashProportionally,
          policy.allowSellNonCashIfInsufficient, policy.nonCashSellOrder};
}

}  // namespace

WithdrawalRule ExpenseWithdrawalPolicy::ruleFor(ExpenseType expenseType) const {
  return ruleViewFor(expenseType).toRule();
}

WithdrawalRuleView ExpenseWithdrawalPolicy::ruleViewFor(ExpenseType expenseType) const {
  // A per-expense rule replaces the default rule as a whole; its fields are not merged with the
  // policy's.
  if (const WithdrawalRule* rule = perExpenseRules.find(expenseType)) return WithdrawalRuleView::of(*rule);
  return defaultRuleOf(*this);
}

WithdrawalRule ExpenseWithdrawalPolicy::defaultRule() const {
  return defaultRuleOf(*this).toRule();
}

void ExpenseWithdrawalPolicy::setDefaultRule(WithdrawalRule rule) {
  withdrawStrategy = std::move(rule.withdrawStrategy);
  preferredCashEntityIds = std::move(rule.preferredCashEntityIds);
  allowUseAllCashProportionally = rule.allowUseAllCashProportionally;
  allowSellNonCashIfInsufficient = rule.allowSellNonCashIfInsufficient;
  nonCashSellOrder = std::move(rule.nonCashSellOrder);
}

ExpenseWithdrawalPolicy ExpenseWithdrawalPolicy::copyWithEarlyRetirementWithdrawalMode(
    EarlyRetirementWithdrawalMode mode) const {
  ExpenseWithdrawalPolicy copy = *this;
  copy.earlyRetirementWithdrawalMode = mode;
  return copy;
}

Json ExpenseWithdrawalPolicy::toJson() const {
  Json json = Json::object();
  if (!minimumCashByAccountId.empty()) {
    Json minimums = Json::object();
    for (const auto& [accountId, amount] : minimumCashByAccountId) minimums[accountId] = amount;
    json["minimumCashByAccountId"] = std::move(minimums);
  }
  // Tests for presence, not for zero: a floor of 0 is still written.
  if (minimumTotalCash) json["minimumTotalCash"] = *minimumTotalCash;
  // Older readers know only the flag, so penaltyFree keeps it; blocked writes neither key.
  if (earlyRetirementWithdrawalMode == EarlyRetirementWithdrawalMode::penaltyFree) {
    json["allowEarlyRetirementWithdrawals"] = true;
  } else if (earlyRetirementWithdrawalMode == EarlyRetirementWithdrawalMode::preTaxWithPenalty) {
    json["earlyRetirementWithdrawalMode"] = jsonName(earlyRetirementWithdrawalMode);
  }
  json["default"] = defaultRule().toJson();
  if (!perExpenseRules.empty()) {
    Json rules = Json::object();
    // Rules are written in the map's own order, which the document then keeps.
    for (const auto& [type, rule] : perExpenseRules) rules[std::string(jsonName(type))] = rule.toJson();
    json["perExpenseRules"] = std::move(rules);
  }
  return json;
}

Json ExpenseWithdrawalPolicy::toTaxPolicyJson() const {
  // The strategy is cleared on a copy, so the policy keeps it and only the written form lacks the
  // key.
  WithdrawalRule plain = defaultRule();
  plain.withdrawStrategy.reset();
  return plain.toJson();
}

}  // namespace kestrova::engine
