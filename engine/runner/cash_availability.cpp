/*
 * Works out the cash that may be taken from one entity as the smaller of two amounts, the entity's
 * own cash above its account's floor and the household's cash above its minimum and reserve. Both
 * overloads end in the one that takes a pointer.
 */
#include "engine/runner/cash_availability.h"

#include <algorithm>
#include <string>

namespace kestrova::engine {
namespace {

// Out of line: plans seldom name cash floors, and the look-up would give every call its frame.
[[gnu::noinline]] const double* accountFloor(const std::string& accountId,
                                             const OrderedMap<std::string, double>& minimumCashByAccountId) {
  return minimumCashByAccountId.find(accountId);
}

}  // namespace

double availableCashForEntity(const std::optional<std::string>& accountId,
                              const OrderedMap<std::string, double>& minimumCashByAccountId,
                              std::optional<double> minimumTotalCash, double balance, double totalCash,
                              double householdReserve) {
  return availableCashForEntity(accountId ? &*accountId : nullptr, minimumCashByAccountId, minimumTotalCash, balance,
                                totalCash, householdReserve);
}

double availableCashForEntity(const std::string* accountId,
                              const OrderedMap<std::string, double>& minimumCashByAccountId,
                              std::optional<double> minimumTotalCash, double balance, double totalCash,
                              double householdReserve) {
  // An entity without an account, or an account without an entry, has a floor of 0.
  const double* floor = accountId != nullptr && !minimumCashByAccountId.empty()
                            ? accountFloor(*accountId, minimumCashByAccountId)
                            : nullptr;
  const double own = std::max(0.0, balance - (floor ? *floor : 0.0));
  // Negative, infinitely negative and NaN reserves hold nothing back.
  const double reserve = householdReserve > 0 ? householdReserve : 0.0;
  const double household = std::max(0.0, totalCash - minimumTotalCash.value_or(0.0) - reserve);
  // With a balance of 5000 over a floor of 1000, own is 4000; with total cash of 12000, a minimum
  // of 8000 and a reserve of 500, household is 3500, and 3500 is returned.
  return std::min(household, own);
}

}  // namespace kestrova::engine
