/*
 * Builds edits of the current financial state as closures: each holds the entity or id it was
 * given and, when called with a state, returns a copy with only the affected lists replaced. The
 * put functions share one helper that matches by id, and the remove functions share another that
 * filters by id. Nothing is computed until the closure is called.
 */
#include "app/state/financials/current_financials_changes.h"

#include <algorithm>
#include <utility>

#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

// The list is taken by value, so the edit works on a copy and the state's own list stays as it
// was. With ids a, b, c, an item b takes the second position and an item z becomes the fourth
// entry.
template <typename Ptr>
std::vector<Ptr> replacedOrAppended(std::vector<Ptr> list, const Ptr& item) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const Ptr& entry) { return entry->id == item->id; });
  if (found == list.end()) {
    list.push_back(item);
  } else {
    *found = item;
  }
  return list;
}

template <typename Ptr>
std::vector<Ptr> without(std::vector<Ptr> list, const std::string& id) {
  // An id that matches nothing leaves the copy equal to the input, which makes removing an unknown
  // id harmless.
  std::erase_if(list, [&](const Ptr& entry) { return entry->id == id; });
  return list;
}

}  // namespace

CurrentFinancialsChange putCashAccount(engine::SavingAccountPtr account) {
  return [account = std::move(account)](const engine::CurrentFinancialState& state) {
    return state.copyWith({.cashAccounts = replacedOrAppended(state.cashAccounts, account)});
  };
}

CurrentFinancialsChange putInvestmentAccount(engine::InvestmentAccountPtr account) {
  return [account = std::move(account)](const engine::CurrentFinancialState& state) {
    return state.copyWith({.investmentAccounts = replacedOrAppended(state.investmentAccounts, account)});
  };
}

CurrentFinancialsChange putAsset(engine::AssetPtr asset) {
  return [asset = std::move(asset)](const engine::CurrentFinancialState& state) {
    return state.copyWith({.assets = replacedOrAppended(state.assets, asset)});
  };
}

CurrentFinancialsChange putDebt(engine::DebtPtr debt) {
  return [debt = std::move(debt)](const engine::CurrentFinancialState& state) {
    return state.copyWith({.debts = replacedOrAppended(state.debts, debt)});
  };
}

CurrentFinancialsChange removeAccount(std::string accountId) {
  return [accountId = std::move(accountId)](const engine::CurrentFinancialState& state) {
    // The id does not say which kind of account it names, so both lists are filtered; the one
    // without a match keeps its entries.
    return state.copyWith({.cashAccounts = without(state.cashAccounts, accountId),
                           .investmentAccounts = without(state.investmentAccounts, accountId)});
  };
}

CurrentFinancialsChange removeAsset(std::string assetId) {
  return [assetId = std::move(assetId)](const engine::CurrentFinancialState& state) {
    return state.copyWith({.assets = without(state.assets, assetId)});
  };
}

CurrentFinancialsChange removeDebt(std::string debtId) {
  return [debtId = std::move(debtId)](const engine::CurrentFinancialState& state) {
    return state.copyWith({.debts = without(state.debts, debtId)});
  };
}

}  // namespace kestrova::app
