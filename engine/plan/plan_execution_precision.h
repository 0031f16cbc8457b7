#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::engine {

enum class PlanExecutionPrecisionMode { real, interval };

inline constexpr EnumNames<PlanExecutionPrecisionMode, 2> planExecutionPrecisionModeNames{"PlanExecutionPrecisionMode",
                                                                                          {"real", "interval"}};

inline std::string_view jsonName(PlanExecutionPrecisionMode value) {
  return planExecutionPrecisionModeNames.name(value);
}
inline std::string textForm(PlanExecutionPrecisionMode value) {
  return planExecutionPrecisionModeNames.textForm(value);
}

// How finely a run steps its flows: every flow at its own frequency (real), or flows faster
// than a number of months gathered into buckets of that many months (interval).
struct PlanExecutionPrecision {
  PlanExecutionPrecisionMode mode = PlanExecutionPrecisionMode::real;
  std::optional<int64_t> intervalMonths;

  static PlanExecutionPrecision real() { return {}; }
  static PlanExecutionPrecision interval(int64_t intervalMonths) {
    return {PlanExecutionPrecisionMode::interval, intervalMonths};
  }

  // Reads and validates the JSON form; throws ArgumentError (TypeError for a non-numeric
  // "intervalMonths").
  static PlanExecutionPrecision fromJson(const Json& json);
  // Validates, then writes {"mode": …} with "intervalMonths" only when present.
  Json toJson() const;
  // Throws ArgumentError naming `label` unless the interval is one of 1, 3, 6 or 12 months.
  void validate(std::string_view label = "execution precision") const;

  std::string toString() const;
  bool operator==(const PlanExecutionPrecision&) const = default;
};

}  // namespace kestrova::engine
