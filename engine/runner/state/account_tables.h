#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/base/ordered_set.h"
#include "engine/state/entity.h"
#include "engine/state/financial_snapshot.h"
#include "engine/state/investment_account.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// Which account holds each holding of the start snapshot, of which type, and which holdings are
// cash. Built once per runner; holdings the run makes inside an account are entered later.
// Owners live in AccountOwnership, which the household's deaths rewrite.
struct AccountTables {
  OrderedMap<std::string, InvestmentAccountPtr> investmentAccountsById;
  // Investment accounts, then cash accounts: a cash account's type wins for a shared id.
  OrderedMap<std::string, InvestmentAccountType> accountTypeById;
  // Holdings of the investment accounts, then of the cash accounts.
  OrderedMap<std::string, std::string> accountIdByEntityId;
  // Every holding of a cash account, then every cash holding of an investment account.
  OrderedSet<std::string> snapshotCashEntityIds;
  // Each investment account of the snapshot, by address, with where its id stands among the keys
  // of accountTypeById: a run knows these accounts by number.
  std::vector<std::pair<const InvestmentAccount*, size_t>> investmentAccountPlaces;

  static AccountTables fromSnapshot(const FinancialSnapshot& snapshot);
};

// Calls `visit` with the snapshot's assets, then debts, then the holdings of each investment
// account, then those of each cash account.
template <typename Visit>
void forEachSnapshotEntity(const FinancialSnapshot& snapshot, Visit&& visit) {
  for (const EntityPtr entity : snapshot.assets) visit(entity);
  for (const EntityPtr entity : snapshot.debts) visit(entity);
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    for (const EntityPtr& entity : account->entities) visit(entity);
  }
  for (const SavingAccountPtr& account : snapshot.cashAccounts) {
    for (const EntityPtr& entity : account->entities) visit(entity);
  }
}

// The entities forEachSnapshotEntity visits, in its order.
std::vector<EntityPtr> collectSnapshotEntities(const FinancialSnapshot& snapshot);

// The investment accounts whose type owes minimum distributions.
std::vector<InvestmentAccountPtr> rmdEligibleInvestmentAccounts(const FinancialSnapshot& snapshot);

}  // namespace kestrova::engine
