#pragma once

#include <cstddef>
#include <vector>

#include "engine/plan/withdrawal_rule.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"

namespace kestrova::engine {

// The ids a withdrawal rule names, as numbers worked out once, so that a withdrawal under the rule
// finds them without hashing or comparing an id.
struct WithdrawalRuleNumbers {
  // An id of a drawing order by account: where it stands among the keys of the accounts table
  // (HoldingAccounts::notInTable for an id that names no account) and its number as an entity's id.
  struct OrderedId {
    size_t accountPlace;
    SetUpHandle entity;
  };

  // The numbers of the rule's preferred cash ids, in the rule's order.
  std::vector<SetUpHandle> preferredCash;
  // The ids of the rule's drawing order by account, in its order; none for another strategy.
  std::vector<OrderedId> orderedIds;

  // Without `handles` every id is left to be found by id.
  static WithdrawalRuleNumbers of(const WithdrawalRule& rule, const AccountTables& accounts,
                                  const EntityHandles* handles);
};

}  // namespace kestrova::engine
