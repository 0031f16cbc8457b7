/*
 * Compares lengths of time and writes them as text and JSON. Units are not converted, so 12 months
 * and 1 year differ.
 */
#include "engine/plan/time_span.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/base/numbers.h"

namespace kestrova::engine {

bool TimeSpan::operator==(const TimeSpan& other) const {
  // Infinity minus infinity is NaN, so an infinite span does not equal even itself.
  return unit == other.unit && std::fabs(numOfUnits - other.numOfUnits) < 1e-9;
}

std::string TimeSpan::toString() const {
  const bool whole = std::isfinite(numOfUnits) && std::trunc(numOfUnits) == numOfUnits;
  std::string number = doubleText(numOfUnits);
  // Turns "1.0" into "1"; 0.5 keeps its fraction.
  if (whole && number.size() > 2 && number.ends_with(".0")) number.resize(number.size() - 2);
  return fmt::format("TimeSpan(unit: {}, numOfUnits: {})", textForm(unit), number);
}

Json TimeSpan::toJson() const {
  Json json = Json::object();
  json["unit"] = jsonName(unit);
  json["numOfUnits"] = numOfUnits;
  return json;
}

}  // namespace kestrova::engine
