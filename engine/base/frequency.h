#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// How often a flow, a holding's checkpoint or an automatic investment recurs. The order is
// significant: scheduling compares positions.
enum class Frequency { annual, semiAnnual, quarterly, monthly, semiMonthly, biWeekly, weekly, daily, oneTime, never };

inline constexpr EnumNames<Frequency, 10> frequencyNames{
    "Frequency",
    {"annual", "semiAnnual", "quarterly", "monthly", "semiMonthly", "biWeekly", "weekly", "daily", "oneTime", "never"}};

inline std::string_view jsonName(Frequency value) {
  return frequencyNames.name(value);
}
inline std::string textForm(Frequency value) {
  return frequencyNames.textForm(value);
}
inline std::optional<Frequency> parseFrequency(std::string_view text) {
  return frequencyNames.parse(text);
}

// The months one occurrence spans when flows are gathered into interval buckets: 12, 6 and 3
// for the calendar frequencies, 1 for every faster one, nothing for oneTime and never.
std::optional<int64_t> monthsSpanned(Frequency frequency);

}  // namespace kestrova::engine
