/*
 * Takes removed users out of the owners of a state's accounts, and finds which users own accounts
 * at all. Each account passes through a migrate function that hands back the same pointer when its
 * owners stay as they were; comparing pointers then tells whether a new state is needed. Accounts
 * that change are replaced by new objects, so the state passed in keeps its contents.
 */
#include "app/plan/account_owner_migration.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::app {
namespace {

std::vector<std::string> rewriteOwnerIds(const std::vector<std::string>& ownerIds, const UserIdSet& removedUserIds) {
  // The set drops repeats and keeps the order of first insertion: owners a, b, a with b removed
  // become just a.
  UserIdSet kept;
  for (const auto& id : ownerIds) {
    if (!removedUserIds.contains(id)) kept.insert(id);
  }
  return kept.values();
}

engine::SavingAccountPtr migrateCashAccount(const engine::SavingAccountPtr& account, const UserIdSet& removedUserIds) {
  auto ownerIds = rewriteOwnerIds(account->ownerIds, removedUserIds);
  // Compares the whole list, so an account with owners a, a is rebuilt even when nobody was
  // removed. An account that loses all its owners stays, with an empty list.
  if (ownerIds == account->ownerIds) return account;
  // The new account gets only the values passed here, so anything further an account should keep
  // has to be passed as well.
  return std::make_shared<const engine::SavingAccount>(engine::SavingAccount::withType(
      account->type, account->id, account->name, std::move(ownerIds), account->balance));
}

// Only the summary kind is rebuilt; other kinds keep their owners.
engine::InvestmentAccountPtr migrateInvestmentAccount(const engine::InvestmentAccountPtr& account,
                                                      const UserIdSet& removedUserIds) {
  const auto* summary = engine::dynCast<engine::InvestmentSummaryAccount>(account.get());
  if (summary == nullptr) return account;
  auto ownerIds = rewriteOwnerIds(account->ownerIds, removedUserIds);
  if (ownerIds == account->ownerIds) return account;
  // Copied from the summary type, so everything but the owners carries over. The copy can still be
  // changed here, before it is returned.
  auto copy = std::make_shared<engine::InvestmentSummaryAccount>(*summary);
  copy->ownerIds = std::move(ownerIds);
  return copy;
}

template <typename Ptr, typename Migrate>
std::vector<Ptr> migrateAccounts(const std::vector<Ptr>& accounts, Migrate migrate, bool& changed) {
  std::vector<Ptr> result;
  result.reserve(accounts.size());
  for (const auto& account : accounts) {
    result.push_back(migrate(account));
    // Compares pointers, not contents, so migrate must return the very pointer it was given for an
    // unchanged account. The flag is never set back to false, which lets several calls share it.
    changed = changed || result.back() != account;
  }
  return result;
}

template <typename Ptr>
bool ownsAny(const std::vector<Ptr>& accounts, const std::string& userId) {
  // Stops at the first account that names the user, as one is enough.
  return std::any_of(accounts.begin(), accounts.end(), [&](const auto& account) {
    return std::find(account->ownerIds.begin(), account->ownerIds.end(), userId) != account->ownerIds.end();
  });
}

}  // namespace

std::shared_ptr<const engine::CurrentFinancialState> migrateCurrentFinancialStateForUserContextChanges(
    const std::shared_ptr<const engine::CurrentFinancialState>& state, const UserIdSet& removedUserIds) {
  // Shared by both lists: a change in either one leads to a new state that takes both.
  bool changed = false;
  auto cashAccounts = migrateAccounts(
      state->cashAccounts, [&](const auto& account) { return migrateCashAccount(account, removedUserIds); }, changed);
  auto investmentAccounts = migrateAccounts(
      state->investmentAccounts, [&](const auto& account) { return migrateInvestmentAccount(account, removedUserIds); },
      changed);
  // Returning the same pointer lets a caller see by comparison that nothing changed.
  if (!changed) return state;
  return std::make_shared<const engine::CurrentFinancialState>(
      state->copyWith({.cashAccounts = std::move(cashAccounts), .investmentAccounts = std::move(investmentAccounts)}));
}

UserIdSet referencedUserIdsForPlans(const engine::CurrentFinancialState& state, const UserIdSet& userIds) {
  UserIdSet owners;
  // Walks the given users, not the accounts, so the result follows their order and owners outside
  // userIds are left out. With userIds c, a and accounts owned by a, b and c, the result is c, a.
  for (const auto& id : userIds) {
    if (ownsAny(state.cashAccounts, id) || ownsAny(state.investmentAccounts, id)) owners.insert(id);
  }
  return owners;
}

}  // namespace kestrova::app
