#pragma once

#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/state/investment_account.h"

namespace kestrova::app {

// Each account's id and the ids of its holdings, in list order, to the account's name; an id
// seen again takes the later account's name.
engine::OrderedMap<std::string, std::string> accountDisplayNamesByAnyId(
    const std::vector<engine::InvestmentAccountPtr>& accounts);

}  // namespace kestrova::app
