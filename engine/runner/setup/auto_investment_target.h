#pragma once

#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/state/entity_type.h"
#include "engine/state/financial_snapshot.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// One holding of an investment account and the share of every purchase into the account that
// goes to it.
struct AutoInvestmentTarget {
  std::string targetEntityId;
  double targetWeight = 0;
  EntityType targetEntityType = EntityType::stock;
  // The holding's number in the runner's set-up, given once the set-up numbered its entities.
  SetUpHandle setUpHandle;

  bool operator==(const AutoInvestmentTarget&) const = default;
};

// By investment account id, in account order; an account without holdings has no entry.
using AutoInvestmentTargets = OrderedMap<std::string, std::vector<AutoInvestmentTarget>>;

// Weights the holdings of each investment account by their value at the start, else by the
// account's allocation, else equally. The weights stay fixed for the whole run.
AutoInvestmentTargets buildAutoInvestmentTargets(const FinancialSnapshot& snapshot);

// The lists of `targets` by the place of their account among the keys of `accountTypes`, null at
// an account without holdings, so that a run finds them by number. Points into `targets`, which
// must outlive the answer.
std::vector<const std::vector<AutoInvestmentTarget>*> autoInvestmentTargetsByPlace(
    const AutoInvestmentTargets& targets, const OrderedMap<std::string, InvestmentAccountType>& accountTypes);

}  // namespace kestrova::engine
