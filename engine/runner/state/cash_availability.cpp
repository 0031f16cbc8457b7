/*
 * Turns floors keyed by account id into a vector indexed by account place, so that later reads
 * need no search by id.
 */
#include "engine/runner/state/cash_availability.h"

#include <string>

#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {

AccountCashFloors::AccountCashFloors(const OrderedMap<std::string, double>& minimumCashByAccountId,
                                     const OrderedMap<std::string, InvestmentAccountType>& accountTypes) {
  if (minimumCashByAccountId.empty()) return;
  // Sized to the whole table, so accounts the policy does not name keep 0.
  floors_.assign(accountTypes.size(), 0.0);
  for (const auto& [accountId, floor] : minimumCashByAccountId) {
    const size_t place = HoldingAccounts::placeIn(accountTypes, accountId);
    if (place != HoldingAccounts::notInTable) floors_[place] = floor;
  }
}

}  // namespace kestrova::engine
