#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "engine/base/ordered_map.h"

namespace kestrova::engine {

// The floor `minimumCashByAccountId` names for `accountId`, if any. Out of line: plans seldom name
// cash floors.
const double* accountCashFloor(const std::string& accountId,
                               const OrderedMap<std::string, double>& minimumCashByAccountId);

// What may be taken from one cash entity without going below its account's floor or the
// household's minimum total cash plus `householdReserve`. The floor is compared with this entity's
// balance alone. Inline: every draw on cash asks.
inline double availableCashForEntity(const std::string* accountId,
                                     const OrderedMap<std::string, double>& minimumCashByAccountId,
                                     std::optional<double> minimumTotalCash, double balance, double totalCash,
                                     double householdReserve = 0.0) {
  const double* floor = accountId != nullptr && !minimumCashByAccountId.empty()
                            ? accountCashFloor(*accountId, minimumCashByAccountId)
                            : nullptr;
  const double own = std::max(0.0, balance - (floor ? *floor : 0.0));
  // Negative, infinitely negative and NaN reserves hold nothing back.
  const double reserve = householdReserve > 0 ? householdReserve : 0.0;
  const double household = std::max(0.0, totalCash - minimumTotalCash.value_or(0.0) - reserve);
  return std::min(household, own);
}
// The same for an account id that may be absent.
inline double availableCashForEntity(const std::optional<std::string>& accountId,
                                     const OrderedMap<std::string, double>& minimumCashByAccountId,
                                     std::optional<double> minimumTotalCash, double balance, double totalCash,
                                     double householdReserve = 0.0) {
  return availableCashForEntity(accountId ? &*accountId : nullptr, minimumCashByAccountId, minimumTotalCash, balance,
                                totalCash, householdReserve);
}

}  // namespace kestrova::engine
