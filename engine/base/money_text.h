#pragma once

#include <string>
#include <string_view>

namespace kestrova::engine {

// An amount as result records write it: two decimals, thousands grouped with ",", and "-" for
// any negative amount, also one that rounds to zero ("-0.00").
std::string moneyText(double amount);

// `digits` with a "," before every group of three counted from the right ("1234567" gives
// "1,234,567"); leading zeros count like other digits ("00012" gives "00,012").
std::string groupThousands(std::string_view digits);

}  // namespace kestrova::engine
