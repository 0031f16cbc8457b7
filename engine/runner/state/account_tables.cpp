/*
 * Turns a start snapshot into lookup tables by id, and lists its entities and the accounts owing
 * minimum distributions. fromSnapshot works in passes whose order matters: a later insertOrAssign
 * replaces the value of an id entered before, so cash accounts must follow investment accounts.
 */
#include "engine/runner/state/account_tables.h"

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
    tables.accountTypeById.insertOrAssign(account->id, account->type);
    for (const EntityPtr& holding : account->entities) {
      tables.accountIdByEntityId.insertOrAssign(holding->id, account->id);
      tables.snapshotCashEntityIds.insert(holding->id);
    }
  }
  // A pass of its own, because adding these ids in the first loop would put them ahead of the cash
  // accounts' holdings in the set's order.
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    for (const EntityPtr& holding : account->entities) {
      if (holding->entityType() == EntityType::cash) tables.snapshotCashEntityIds.insert(holding->id);
    }
  }
  // Accounts sharing an id get the same place: ids ira, brokerage, ira give 0, 1, 0.
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    // Every investment account's id is a key of the table.
    size_t place = 0;
    while (tables.accountTypeById.begin()[static_cast<std::ptrdiff_t>(place)].first != account->id) ++place;
    tables.investmentAccountPlaces.emplace_back(account.get(), place);
  }
  return tables;
}

std::vector<EntityPtr> collectSnapshotEntities(const FinancialSnapshot& snapshot) {
  std::vector<EntityPtr> entities;
  forEachSnapshotEntity(snapshot, [&entities](const EntityPtr& entity) { entities.push_back(entity); });
  return entities;
}

std::vector<InvestmentAccountPtr> rmdEligibleInvestmentAccounts(const FinancialSnapshot& snapshot) {
  std::vector<InvestmentAccountPtr> eligible;
  for (const InvestmentAccountPtr& account : snapshot.investmentAccounts) {
    // A type without an rmdCategory is skipped; the rest keep the snapshot's order.
    if (InvestmentAccountMetaRegistry::getMeta(account->type).rmdCategory) eligible.push_back(account);
  }
  return eligible;
}

}  // namespace kestrova::engine
