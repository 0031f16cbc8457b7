#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/deposit_rule.h"
#include "engine/state/income_type.h"

namespace kestrova::engine {

// Where a plan's income goes: rules for particular income types, and a default rule for the
// rest. Default-constructed: no per-income rules, no preferred cash, no split.
struct IncomeDepositPolicy {
  OrderedMap<IncomeType, DepositRule> perIncomeRules;
  // The default rule.
  std::vector<std::string> preferredCashEntityIds;
  bool allowSplitProportionally = false;

  // The per-income rule of `incomeType`, else the default rule.
  DepositRule ruleFor(IncomeType incomeType) const;
  DepositRule defaultRule() const;

  // The plan's "incomePolicy" object: "default", then "perIncomeRules" when not empty.
  Json toJson() const;
};

}  // namespace kestrova::engine
