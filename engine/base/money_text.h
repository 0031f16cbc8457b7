#pragma once

#include <string>

namespace kestrova::engine {

// An amount as result records write it: two decimals, thousands grouped with ",", and "-" for
// any negative amount, also one that rounds to zero ("-0.00").
std::string moneyText(double amount);

}  // namespace kestrova::engine
