#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// The cash floors of one policy by account number: the floor of the account at each place among
// the keys of the accounts table. Built once at set-up, which refuses a floor for an id outside
// the table, so an entry whose account has no place has no floor.
class AccountCashFloors {
 public:
  AccountCashFloors() = default;
  // A floor for an id outside `accountTypes` is left out.
  AccountCashFloors(const OrderedMap<std::string, double>& minimumCashByAccountId,
                    const OrderedMap<std::string, InvestmentAccountType>& accountTypes);

  // The floor of the account at `place`: 0 for none, and for a place outside the table.
  double at(size_t place) const { return place < floors_.size() ? floors_[place] : 0.0; }

 private:
  // Empty when the policy names no floor.
  std::vector<double> floors_;
};

// What may be taken from one cash entity without going below its account's floor or the
// household's minimum total cash plus `householdReserve`. The floor is compared with this entity's
// balance alone. Inline: every draw on cash asks.
inline double availableCashForEntity(double accountFloor, std::optional<double> minimumTotalCash, double balance,
                                     double totalCash, double householdReserve = 0.0) {
  const double own = std::max(0.0, balance - accountFloor);
  // Negative, infinitely negative and NaN reserves hold nothing back.
  const double reserve = householdReserve > 0 ? householdReserve : 0.0;
  const double household = std::max(0.0, totalCash - minimumTotalCash.value_or(0.0) - reserve);
  return std::min(household, own);
}

}  // namespace kestrova::engine
