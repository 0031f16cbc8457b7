/*
 * Reads, checks and writes the precision setting of a plan run: either the real mode or an
 * interval in months. Reader and writer both go through validate, so an interval length outside
 * the accepted set is refused in both directions.
 */
#include "engine/plan/plan_execution_precision.h"

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::engine {

PlanExecutionPrecision PlanExecutionPrecision::fromJson(const Json& json) {
  const auto mode = json.is_object() ? json.find("mode") : json.end();
  // The end iterator stands for a non-object as well as for a missing key, so one test covers
  // both. The string check must come before get_ref, which throws on another type.
  if (mode == json.end() || !mode->is_string()) throw ArgumentError("execution precision mode is required");
  const auto& name = mode->get_ref<const std::string&>();
  const auto parsed = planExecutionPrecisionModeNames.parse(name);
  if (!parsed) throw ArgumentError("Unknown execution precision mode: " + name);
  // Returns before intervalMonths is looked at, so in this mode even a malformed value there is
  // ignored.
  if (*parsed == PlanExecutionPrecisionMode::real) return real();

  // An absent or null field leaves 0, which is not among the lengths that validate accepts.
  int64_t months = 0;
  const auto field = json.find("intervalMonths");
  if (field != json.end() && !field->is_null()) {
    if (!field->is_number()) throw TypeError("execution precision intervalMonths must be a number");
    months = jsonread::toWholeNumber(*field, "intervalMonths");
  }
  const auto precision = interval(months);
  precision.validate();
  return precision;
}

Json PlanExecutionPrecision::toJson() const {
  // Checked first, so that a bad interval throws instead of being written.
  validate();
  Json json = Json::object();
  json["mode"] = jsonName(mode);
  if (intervalMonths) json["intervalMonths"] = *intervalMonths;
  return json;
}

void PlanExecutionPrecision::validate(std::string_view label) const {
  if (mode == PlanExecutionPrecisionMode::real) return;
  // The test for a value comes first because reading an empty optional is undefined.
  if (intervalMonths &&
      (*intervalMonths == 1 || *intervalMonths == 3 || *intervalMonths == 6 || *intervalMonths == 12)) {
    return;
  }
  throw ArgumentError(fmt::format("{} intervalMonths must be one of 1, 3, 6, 12, got {}", label,
                                  intervalMonths ? std::to_string(*intervalMonths) : "null"));
}

// Does not validate, so it can also print a setting that toJson would refuse, with "null" for a
// missing interval.
std::string PlanExecutionPrecision::toString() const {
  if (mode == PlanExecutionPrecisionMode::real) return "PlanExecutionPrecision.real()";
  return fmt::format("PlanExecutionPrecision.interval(intervalMonths: {})",
                     intervalMonths ? std::to_string(*intervalMonths) : "null");
}

}  // namespace kestrova::engine
