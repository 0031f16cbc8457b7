#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// A start or end of a row that stands for the first day of a member's retirement month,
// shifted by whole months (any sign).
struct RetirementAnchor {
  // Never empty; stored trimmed.
  std::string userId;
  int64_t monthsOffset = 0;

  // {"type": "retirement", "userId", "monthsOffset" (only when not 0)}.
  Json toJson() const;
  // Reads an anchor object; `path` names its place in the document for the FormatError messages.
  static RetirementAnchor fromJson(const Json& object, std::string_view path);

  size_t hash() const;
  bool operator==(const RetirementAnchor&) const = default;
};

// The retirement anchor is the only kind of date anchor.
using DateAnchor = RetirementAnchor;

// year * 12 + month - 1: months counted from January of year 0. ArgumentError naming "month"
// for a month outside 1..12.
int64_t calendarMonthIndex(int64_t year, int64_t month);

// Midnight UTC of the first day of month number `index` (see calendarMonthIndex).
DateTime calendarMonthStart(int64_t index);

// "2031-07-01": the year in plain digits, the month and the day in two digits.
std::string dateText(const DateTime& date);

}  // namespace kestrova::engine

template <>
struct std::hash<kestrova::engine::RetirementAnchor> {
  size_t operator()(const kestrova::engine::RetirementAnchor& anchor) const { return anchor.hash(); }
};
