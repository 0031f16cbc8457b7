#pragma once

#include <optional>
#include <string>

#include "engine/base/ordered_map.h"

namespace kestrova::engine {

// What may be taken from one cash entity without going below its account's floor or the
// household's minimum total cash plus `householdReserve`. The floor is compared with this entity's
// balance alone.
double availableCashForEntity(const std::optional<std::string>& accountId,
                              const OrderedMap<std::string, double>& minimumCashByAccountId,
                              std::optional<double> minimumTotalCash, double balance, double totalCash,
                              double householdReserve = 0.0);
// The same for an account id that may be null, so that a caller need not copy it.
double availableCashForEntity(const std::string* accountId,
                              const OrderedMap<std::string, double>& minimumCashByAccountId,
                              std::optional<double> minimumTotalCash, double balance, double totalCash,
                              double householdReserve = 0.0);

}  // namespace kestrova::engine
