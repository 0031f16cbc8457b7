#include "engine/runner/setup/dividend_reinvestment.h"

#include <optional>
#include <string>

namespace kestrova::engine {

DividendReinvestment::DividendReinvestment(const EntityHandles& handles, const AccountTables& tables)
    : handles_(&handles), reinvests_(handles.size()) {
  for (EntityHandle handle = 0; handle < reinvests_.size(); ++handle) {
    reinvests_[handle] = reinvestsIn(tables, tables.accountIdByEntityId.find(handles.id(handle))) ? 1 : 0;
  }
}

bool DividendReinvestment::changesFor(const std::string& entityId, const std::string& accountId,
                                      const AccountTables& tables) const {
  if (handles_ == nullptr) return false;
  const std::optional<EntityHandle> handle = handles_->find(entityId);
  return handle && reinvests(*handle) != reinvestsIn(tables, &accountId);
}

void DividendReinvestment::enter(const std::string& entityId, const std::string& accountId,
                                 const AccountTables& tables) {
  if (const std::optional<EntityHandle> handle = handles_ ? handles_->find(entityId) : std::nullopt) {
    reinvests_[*handle] = reinvestsIn(tables, &accountId) ? 1 : 0;
  }
}

bool DividendReinvestment::reinvestsIn(const AccountTables& tables, const std::string* accountId) {
  if (accountId == nullptr) return true;
  const InvestmentAccountPtr* account = tables.investmentAccountsById.find(*accountId);
  return account == nullptr || (*account)->reinvestDividends;
}

}  // namespace kestrova::engine
