#include "engine/runner/state/cash_availability.h"

#include <string>

namespace kestrova::engine {

const double* accountCashFloor(const std::string& accountId,
                               const OrderedMap<std::string, double>& minimumCashByAccountId) {
  return minimumCashByAccountId.find(accountId);
}

}  // namespace kestrova::engine
