/*
 * Holds the settings of a Roth conversion plan entry, tells whether it applies in a given year,
 * and turns it into a JSON object. The base class does the shared work: its constructor moves the
 * common parameters into its fields, and toJson writes the common keys before handing the same
 * object to the kind's writeKindFields. The kinds differ here only in their extra fields and keys,
 * so another kind needs a writeKindFields of its own but no change to toJson.
 */
#include "engine/plan/roth_conversion_strategy.h"

#include <utility>

namespace kestrova::engine {
namespace {

// An unset cap leaves the key out instead of writing null, so a reader can tell "no cap" from a
// cap of zero.
void writeCap(Json& json, const std::optional<double>& maxAnnualConversion) {
  if (maxAnnualConversion) json["maxAnnualConversion"] = *maxAnnualConversion;
}

}  // namespace

RothConversionStrategy::RothConversionStrategy(RothConversionParams params)
    : strategyId(std::move(params.strategyId)),
      name(std::move(params.name)),
      sourceAccountIds(std::move(params.sourceAccountIds)),
      destinationAccountId(std::move(params.destinationAccountId)),
      startYear(params.startYear),
      endYear(params.endYear),
      inflationAdjusted(params.inflationAdjusted),
      disabled(params.disabled) {}

bool RothConversionStrategy::isActiveInYear(int64_t year) const {
  if (disabled) return false;
  if (startYear && endYear && *endYear < *startYear) return false;
  // A missing bound is open on its side: with start 2030 and no end, 2029 fails and 2099 passes.
  return (!startYear || year >= *startYear) && (!endYear || year <= *endYear);
}

Json RothConversionStrategy::toJson() const {
  Json json = Json::object();
  json["id"] = strategyId;
  json["name"] = name;
  json["strategy"] = strategyType();
  json["sourceAccountIds"] = sourceAccountIds;
  json["destinationAccountId"] = destinationAccountId;
  json["inflationAdjusted"] = inflationAdjusted;
  json["disabled"] = disabled;
  if (startYear) json["startYear"] = *startYear;
  if (endYear) json["endYear"] = *endYear;
  // Runs last because the object keeps insertion order, which places the kind's keys after the
  // optional years.
  writeKindFields(json);
  return json;
}

EffectiveRateRothConversion::EffectiveRateRothConversion(RothConversionParams common, double targetEffectiveRate,
                                                         std::optional<double> maxAnnualConversion)
    : RothConversionStrategy(std::move(common)),
      targetEffectiveRate(targetEffectiveRate),
      maxAnnualConversion(maxAnnualConversion) {}

void EffectiveRateRothConversion::writeKindFields(Json& json) const {
  json["targetEffectiveRate"] = targetEffectiveRate;
  writeCap(json, maxAnnualConversion);
}

FillBracketRothConversion::FillBracketRothConversion(RothConversionParams common, double targetTopRate,
                                                     std::optional<double> maxAnnualConversion)
    : RothConversionStrategy(std::move(common)),
      targetTopRate(targetTopRate),
      maxAnnualConversion(maxAnnualConversion) {}

void FillBracketRothConversion::writeKindFields(Json& json) const {
  json["targetTopRate"] = targetTopRate;
  writeCap(json, maxAnnualConversion);
}

ScheduledRothConversion::ScheduledRothConversion(RothConversionParams common,
                                                 std::vector<RothConversionScheduleEntry> schedule)
    : RothConversionStrategy(std::move(common)), schedule(std::move(schedule)) {}

// Entries need not be sorted, since the scan stops at the first match. An entry with amount 0
// returns 0, which differs from the nullopt of a year without an entry.
std::optional<double> ScheduledRothConversion::amountForYear(int64_t year) const {
  for (const auto& entry : schedule) {
    if (entry.year == year) return entry.amount;
  }
  return std::nullopt;
}

void ScheduledRothConversion::writeKindFields(Json& json) const {
  // Entries keep their stored order, repeated years included; an empty schedule is written as an
  // empty array, not omitted.
  Json entries = Json::array();
  for (const auto& entry : schedule) entries.push_back(Json{{"year", entry.year}, {"amount", entry.amount}});
  json["schedule"] = std::move(entries);
}

}  // namespace kestrova::engine
