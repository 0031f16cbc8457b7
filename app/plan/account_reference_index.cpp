/*
 * Gathers the ids of a state's accounts and holdings into lookup tables. Both kinds of account go
 * through addAccount, and investment accounts are then entered in a set of their own. Cash
 * accounts have to go first, since the ordered list and the winner of a repeated holding id follow
 * the order of the calls.
 */
#include "app/plan/account_reference_index.h"

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::app {
namespace {

void addAccount(const engine::InvestmentAccount& account, AccountReferenceIndex& index) {
  index.orderedAccountIds.push_back(account.id);
  index.accountIds.insert(account.id);
  for (const auto& holding : account.entities) {
    if (engine::isa<engine::BasicEntity>(*holding) && holding->entityType() == engine::EntityType::cash) {
      index.cashEntityIds.insert(holding->id);
    }
    // Overwrites an earlier entry, where a plain insert would keep the first account.
    index.accountIdByEntityId.insert_or_assign(holding->id, account.id);
  }
}

}  // namespace

AccountReferenceIndex AccountReferenceIndex::fromCurrentFinancialState(const engine::CurrentFinancialState& state) {
  AccountReferenceIndex index;
  for (const auto& account : state.cashAccounts) addAccount(*account, index);
  for (const auto& account : state.investmentAccounts) {
    addAccount(*account, index);
    index.investmentAccountIds.insert(account->id);
  }
  return index;
}

}  // namespace kestrova::app
