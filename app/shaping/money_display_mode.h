#pragma once

#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::app {

// Whether amounts are shown in today's money (adjusted for inflation) or as the nominal amounts
// of each year.
enum class MoneyDisplayMode { todayMoney, futureMoney };

inline constexpr engine::EnumNames<MoneyDisplayMode, 2> moneyDisplayModeNames{"MoneyDisplayMode",
                                                                              {"todayMoney", "futureMoney"}};

inline std::string_view jsonName(MoneyDisplayMode value) {
  return moneyDisplayModeNames.name(value);
}

}  // namespace kestrova::app
