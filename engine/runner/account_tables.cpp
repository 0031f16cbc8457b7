/*
 * Derives lookup tables and flat lists from a financial snapshot, which it reads without changing.
 * The functions do not depend on each other and share no state. Entities and accounts are passed
 * on as the snapshot's own pointers, not as copies.
 */
#include "engine/runner/account_tables.h"

namespace kestrova::engine {

AccountTables AccountTables::fromSnapshot(const FinancialSnapshot& snapshot) {
  AccountTables tables;
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    tables.investmentAccountsById.insertOrAssign(account->id, account);
    tables.accountTypeById.insertOrAssign(account->id, account->type);
    for (const EntityPtr& holding : account->entities)
      tables.accountIdByEntityId.insertOrAssign(holding->id, account->id);
  }
  for (const SavingAccountPtr& account : snapshot.cashAccounts) {
    // Cash accounts come second, so where an id is in both lists the cash account's type replaces
    // the earlier one.
    tables.accountTypeById.insertOrAssign(account->id, account->type);
    for (const EntityPtr& holding : account->entities) {
      tables.accountIdByEntityId.insertOrAssign(holding->id, account->id);
      // Each holding of a cash account counts, whatever its entity type; investment holdings must
      // be of type cash.
      tables.snapshotCashEntityIds.insert(holding->id);
    }
  }
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    for (const EntityPtr& holding : account->entities) {
      if (holding->entityType() == EntityType::cash) tables.snapshotCashEntityIds.insert(holding->id);
    }
  }
  return tables;
}

std::vector<EntityPtr> collectSnapshotEntities(const FinancialSnapshot& snapshot) {
  // The order is assets, debts, investment holdings, cash holdings. An entity listed twice stays
  // in twice.
  std::vector<EntityPtr> entities(snapshot.assets.begin(), snapshot.assets.end());
  entities.insert(entities.end(), snapshot.debts.begin(), snapshot.debts.end());
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    entities.insert(entities.end(), account->entities.begin(), account->entities.end());
  }
  for (const SavingAccountPtr& account : snapshot.cashAccounts) {
    entities.insert(entities.end(), account->entities.begin(), account->entities.end());
  }
  return entities;
}

std::vector<InvestmentAccountPtr> rmdEligibleInvestmentAccounts(const FinancialSnapshot& snapshot) {
  std::vector<InvestmentAccountPtr> eligible;
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    // The account type alone decides, so an account with no balance is kept too.
    if (InvestmentAccountMetaRegistry::getMeta(account->type).rmdCategory) eligible.push_back(account);
  }
  return eligible;
}

}  // namespace kestrova::engine
