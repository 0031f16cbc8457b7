#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/state/current_financial_state.h"

namespace kestrova::app {

// The accounts and holdings of a financial state that a plan may name, by the kind of id each
// setting must be.
struct AccountReferenceIndex {
  // Cash accounts in state order, then investment accounts in state order.
  std::vector<std::string> orderedAccountIds;
  std::unordered_set<std::string> accountIds;
  std::unordered_set<std::string> investmentAccountIds;
  // Every cash holding of any account, a cash account's own "<id>_cash" among them.
  std::unordered_set<std::string> cashEntityIds;
  // Holding id to the account holding it; a later account wins a repeated holding id.
  std::unordered_map<std::string, std::string> accountIdByEntityId;

  static AccountReferenceIndex fromCurrentFinancialState(const engine::CurrentFinancialState& state);
};

}  // namespace kestrova::app
