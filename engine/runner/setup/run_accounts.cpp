#include "engine/runner/setup/run_accounts.h"

#include <utility>

namespace kestrova::engine {

RunAccounts::RunAccounts(const AccountTables& setUpTables, AccountOwnership ownership)
    : tables_(setUpTables),
      resolver_(EntityAccountResolver::overSetUpTables(setUpTables.accountIdByEntityId, setUpTables.accountTypeById)),
      ownership_(std::move(ownership)) {}

void RunAccounts::registerRuntimeHolding(const std::string& entityId, const std::string& accountId) {
  // Entered again under another account, the id gets a new key revision, which tells whoever
  // remembers where the tables hold it.
  const std::string* known = tables_.accountIdByEntityId.find(entityId);
  if (known != nullptr && *known != accountId) tables_.accountIdByEntityId.erase(entityId);
  tables_.accountIdByEntityId.insertOrAssign(entityId, accountId);
  resolver_.registerEntityAccount(entityId, accountId);
}

void RunAccounts::applyHouseholdTransition(const HouseholdLifecycle& lifecycle, int64_t year) {
  ownership_.applyHouseholdTransition(lifecycle, year);
  overflowAccountByOwner_.clear();
  contributionTargetByAccount_.clear();
}

bool RunAccounts::reinvestDividendsForEntity(const std::string& entityId) const {
  const std::string* accountId = tables_.accountIdByEntityId.find(entityId);
  if (accountId == nullptr) return true;
  const InvestmentAccountPtr* account = tables_.investmentAccountsById.find(*accountId);
  return account == nullptr || (*account)->reinvestDividends;
}

}  // namespace kestrova::engine
