#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/withdraw_strategy.h"
#include "engine/state/entity_type.h"

namespace kestrova::engine {

// How one kind of outflow is funded. A default-constructed rule is the rule a run uses where
// the plan gives none: no strategy, no preferred cash, both flags on, sell order cash, stock,
// bond.
struct WithdrawalRule {
  // Without a strategy the older order by holding kind (nonCashSellOrder) applies.
  std::optional<WithdrawStrategy> withdrawStrategy;
  // Cash entities drawn first, in list order.
  std::vector<std::string> preferredCashEntityIds;
  // The remaining need may be drawn from all cash, in proportion.
  bool allowUseAllCashProportionally = true;
  // Holdings other than cash may be sold when cash is not enough.
  bool allowSellNonCashIfInsufficient = true;
  // Kinds of holdings sold, in order, when there is no strategy; cash entries are passed over.
  std::vector<EntityType> nonCashSellOrder{EntityType::cash, EntityType::stock, EntityType::bond};

  // The withdrawal rule object; "withdrawStrategy" only when set.
  Json toJson() const;
  bool operator==(const WithdrawalRule&) const = default;
};

}  // namespace kestrova::engine
