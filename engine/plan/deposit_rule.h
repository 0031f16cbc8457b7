#pragma once

#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::engine {

// Where one kind of income goes.
struct DepositRule {
  // Tried in order: the first that exists as a cash entity takes the whole deposit, unless the
  // rule splits.
  std::vector<std::string> preferredCashEntityIds;
  // Spread the deposit over all cash that accepts deposits, in proportion to the balances.
  bool allowSplitProportionally = false;

  // {"preferredCashEntityIds": [...], "allowSplitProportionally": bool}
  Json toJson() const;
  bool operator==(const DepositRule&) const = default;
};

}  // namespace kestrova::engine
