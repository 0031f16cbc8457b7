#include "engine/runner/state/yearly_net_worth_point.h"

#include "engine/base/json_read.h"
#include "engine/runner/state/run_entities.h"

namespace kestrova::engine {

YearlyNetWorthPoint YearlyNetWorthPoint::ofEntities(int64_t year, const RunEntities& entities, double inflationIndex) {
  const double nominal = entities.netWorth();
  const double adjusted = inflationIndex > 0 ? nominal / inflationIndex : nominal;
  return {year, nominal, adjusted};
}

Json YearlyNetWorthPoint::toJson() const {
  Json json = Json::object();
  json["year"] = year;
  json["nominalNetWorth"] = nominalNetWorth;
  json["inflationAdjustedNetWorth"] = inflationAdjustedNetWorth;
  return json;
}

YearlyNetWorthPoint YearlyNetWorthPoint::fromJson(const Json& json) {
  return {jsonread::optionalWholeNumber(json, "year").value_or(0),
          jsonread::optionalNumber(json, "nominalNetWorth").value_or(0.0),
          jsonread::optionalNumber(json, "inflationAdjustedNetWorth").value_or(0.0)};
}

}  // namespace kestrova::engine
