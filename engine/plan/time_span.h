#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::engine {

enum class TimeUnit { day, month, quarter, year };

inline constexpr EnumNames<TimeUnit, 4> timeUnitNames{"TimeUnit", {"day", "month", "quarter", "year"}};

inline std::string_view jsonName(TimeUnit value) {
  return timeUnitNames.name(value);
}
inline std::string textForm(TimeUnit value) {
  return timeUnitNames.textForm(value);
}
inline std::optional<TimeUnit> parseTimeUnit(std::string_view text) {
  return timeUnitNames.parse(text);
}

// A length of time; the number of units may be fractional (part of a year) or zero.
struct TimeSpan {
  TimeUnit unit = TimeUnit::year;
  double numOfUnits = 1;

  static constexpr TimeSpan year() { return {TimeUnit::year, 1}; }
  static constexpr TimeSpan quarter() { return {TimeUnit::quarter, 1}; }
  static constexpr TimeSpan month() { return {TimeUnit::month, 1}; }

  // Same unit and numbers of units within 1e-9.
  bool operator==(const TimeSpan& other) const;

  // "TimeSpan(unit: TimeUnit.year, numOfUnits: 1)".
  std::string toString() const;
  Json toJson() const;
};

}  // namespace kestrova::engine
