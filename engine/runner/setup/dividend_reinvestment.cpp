/*
 * Resolves every numbered id to its account once and keeps the answer as a byte, so later reads
 * need no id lookup. Building, comparing and entering all go through the same account lookup,
 * which keeps their answers consistent.
 */
#include "engine/runner/setup/dividend_reinvestment.h"

#include <optional>
#include <string>

namespace kestrova::engine {

DividendReinvestment::DividendReinvestment(const EntityHandles& handles, const AccountTables& tables)
    : reinvests_(handles.size()) {
  for (EntityHandle handle = 0; handle < reinvests_.size(); ++handle) {
    reinvests_[handle] = reinvestsIn(tables, tables.accountIdByEntityId.find(handles.id(handle))) ? 1 : 0;
  }
}

bool DividendReinvestment::changesFor(EntityHandle holding, const std::string& accountId,
                                      const AccountTables& tables) const {
  return holding < reinvests_.size() && reinvests(holding) != reinvestsIn(tables, &accountId);
}

void DividendReinvestment::enter(EntityHandle holding, const std::string& accountId, const AccountTables& tables) {
  reinvests_[holding] = reinvestsIn(tables, &accountId) ? 1 : 0;
}

bool DividendReinvestment::reinvestsIn(const AccountTables& tables, const std::string* accountId) {
  // No account at all counts as reinvesting, as does an account id without an investment account
  // below.
  if (accountId == nullptr) return true;
  const InvestmentAccountPtr* account = tables.investmentAccountsById.find(*accountId);
  return account == nullptr || (*account)->reinvestDividends;
}

}  // namespace kestrova::engine
