#pragma once

#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"

namespace kestrova::engine {

// The candidates of a tax funding, listed once when it starts (or once per settlement preview)
// so that funding does not rescan the entity map at every step. Later changes of the map do not
// change the lists; each step reads the entity's current value from the map.
struct WithdrawalIndex {
  // Every cash holding, in map order.
  std::vector<std::string> cashIds;
  // Every other plain holding, as it stood when listed, in map order.
  std::vector<EntityPtr> nonCashEntities;
  // The holdings whose account resolves, by account.
  OrderedMap<std::string, std::vector<std::string>> cashIdsByAccount;
  OrderedMap<std::string, std::vector<EntityPtr>> nonCashByAccount;
  // The cash holdings without an account, such as the income cash pool.
  std::vector<std::string> outsideCashIds;

  // Assets, debts, incomes and other entities that are no plain holdings are left out.
  static WithdrawalIndex build(const OrderedMap<std::string, EntityPtr>& entities, EntityAccountResolver& resolver);
};

}  // namespace kestrova::engine
