#pragma once

#include <string_view>

#include "app/data/tolerant_enum.h"
#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::app {

// Whether amounts are shown in today's money (adjusted for inflation) or as the nominal amounts
// of each year.
enum class MoneyDisplayMode { todayMoney, futureMoney };

inline constexpr engine::EnumNames<MoneyDisplayMode, 2> moneyDisplayModeNames{"MoneyDisplayMode",
                                                                              {"todayMoney", "futureMoney"}};

inline std::string_view jsonName(MoneyDisplayMode value) { return moneyDisplayModeNames.name(value); }

// The mode a stored value names exactly; futureMoney for anything else.
inline MoneyDisplayMode moneyDisplayModeFromJson(const engine::Json& value) {
  return enumNamedOr(&value, moneyDisplayModeNames, MoneyDisplayMode::futureMoney);
}

}  // namespace kestrova::app
