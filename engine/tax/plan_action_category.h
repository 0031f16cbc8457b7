/*
 * Gives each kind of plan action flow a text name and converts between the two through one table.
 * The names are listed in enumerator order and their number is part of the table's type, so a new
 * category means changing the enum, the count and the names together.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The kind of taxable flow a plan action reports.
enum class PlanActionCategory { income, expense, interestAccrual, dividendPayout, stockGrowth };

inline constexpr EnumNames<PlanActionCategory, 5> planActionCategoryNames{
    "PlanActionCategory", {"income", "expense", "interestAccrual", "dividendPayout", "stockGrowth"}};

inline std::string_view jsonName(PlanActionCategory value) {
  return planActionCategoryNames.name(value);
}
inline std::string textForm(PlanActionCategory value) {
  return planActionCategoryNames.textForm(value);
}
inline std::optional<PlanActionCategory> parsePlanActionCategory(std::string_view text) {
  return planActionCategoryNames.parse(text);
}

}  // namespace kestrova::engine
