#pragma once

#include "app/data/tolerant_enum.h"
#include "app/shaping/money_display_mode.h"
#include "engine/base/json.h"

namespace kestrova::app {

// The mode a stored value names exactly; futureMoney for anything else.
inline MoneyDisplayMode moneyDisplayModeFromJson(const engine::Json& value) {
  return enumNamedOr(&value, moneyDisplayModeNames, MoneyDisplayMode::futureMoney);
}

}  // namespace kestrova::app
