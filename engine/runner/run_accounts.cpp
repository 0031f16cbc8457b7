/*
 * Keeps a run's account tables, the resolver built from them and the ownership of accounts in step
 * as the run adds holdings and the household changes.
 */
#include "engine/runner/run_accounts.h"

#include <utility>

namespace kestrova::engine {

namespace {

EntityAccountResolver resolverOf(const AccountTables& tables) {
  std::unordered_map<std::string, std::string> accountIdByEntityId;
  for (const auto& [entityId, accountId] : tables.accountIdByEntityId) accountIdByEntityId.emplace(entityId, accountId);
  std::unordered_map<std::string, InvestmentAccountType> accountTypeById;
  for (const auto& [accountId, type] : tables.accountTypeById) accountTypeById.emplace(accountId, type);
  return EntityAccountResolver(std::move(accountIdByEntityId), std::move(accountTypeById));
}

}  // namespace

// The resolver reads tables_ and not the parameter, which has been moved from by then.
RunAccounts::RunAccounts(AccountTables tables, AccountOwnership ownership)
    : tables_(std::move(tables)), resolver_(resolverOf(tables_)), ownership_(std::move(ownership)) {}

// Both copies of the mapping must change together, or lookups through the resolver and the tables
// would disagree.
void RunAccounts::registerRuntimeHolding(const std::string& entityId, const std::string& accountId) {
  tables_.accountIdByEntityId.insertOrAssign(entityId, accountId);
  resolver_.registerEntityAccount(entityId, accountId);
}

void RunAccounts::applyHouseholdTransition(const HouseholdLifecycle& lifecycle, int64_t year) {
  ownership_.applyHouseholdTransition(lifecycle, year);
  // Both caches were worked out under the former owners, so they are dropped after a transition.
  overflowAccountByOwner_.clear();
  contributionTargetByAccount_.clear();
}

// Reinvesting is the default: an entity without an account, or with one missing from the
// investment accounts, gives true.
bool RunAccounts::reinvestDividendsForEntity(const std::string& entityId) const {
  const std::string* accountId = tables_.accountIdByEntityId.find(entityId);
  if (accountId == nullptr) return true;
  const InvestmentAccountPtr* account = tables_.investmentAccountsById.find(*accountId);
  return account == nullptr || (*account)->reinvestDividends;
}

}  // namespace kestrova::engine
