#pragma once

#include <optional>
#include <vector>

#include "engine/runner/state/run_entities.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// Money may be put into cash of this account type as it is: true without an account and for
// cash and taxable accounts, false inside retirement and education accounts.
bool acceptsPlainDeposit(std::optional<InvestmentAccountType> accountType);

// The cash entries of `entities` that accept plain deposits, in map order: cash accounts and
// account-less cash first, then the cash of taxable investment accounts.
std::vector<EntityHandle> depositableCash(const RunEntities& entities, EntityAccountResolver& resolver);

struct CashSpendingPartition {
  // Cash that accepts plain deposits.
  std::vector<EntityHandle> plainCash;
  // Cash inside tax-deferred and tax-free accounts.
  std::vector<EntityHandle> accountCash;
};

// Splits `cash`, handles of `entities`, keeping their order; a handle the entries no longer hold
// counts as plain cash.
CashSpendingPartition partitionCashForSpending(const std::vector<EntityHandle>& cash, const RunEntities& entities,
                                               EntityAccountResolver& resolver);

}  // namespace kestrova::engine
