#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/plan/withdraw_strategy.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/state/entity_type.h"

namespace kestrova::engine {

// A withdrawal rule read in place, so that paying by a policy's rule copies none of its lists.
// Valid while the rule or policy it was taken from lives.
struct WithdrawalRuleView {
  const std::optional<WithdrawStrategy>& withdrawStrategy;
  const std::vector<std::string>& preferredCashEntityIds;
  bool allowUseAllCashProportionally;
  bool allowSellNonCashIfInsufficient;
  const std::vector<EntityType>& nonCashSellOrder;

  static WithdrawalRuleView of(const WithdrawalRule& rule) {
    return {rule.withdrawStrategy, rule.preferredCashEntityIds, rule.allowUseAllCashProportionally,
            rule.allowSellNonCashIfInsufficient, rule.nonCashSellOrder};
  }
  WithdrawalRule toRule() const {
    return {withdrawStrategy, preferredCashEntityIds, allowUseAllCashProportionally, allowSellNonCashIfInsufficient,
            nonCashSellOrder};
  }
  // Rules that read alike, wherever they are held.
  bool operator==(const WithdrawalRuleView& other) const {
    return withdrawStrategy == other.withdrawStrategy && preferredCashEntityIds == other.preferredCashEntityIds &&
           allowUseAllCashProportionally == other.allowUseAllCashProportionally &&
           allowSellNonCashIfInsufficient == other.allowSellNonCashIfInsufficient &&
           nonCashSellOrder == other.nonCashSellOrder;
  }
};

}  // namespace kestrova::engine
