/*
 * Turns the plan's list of Roth conversions into strategy objects, tolerating damaged input and
 * recording a warning for what it repairs or drops. Each element is copied, given a valid id, name
 * and strategy, repaired field by field and only then parsed by code that throws on bad values. An
 * exception costs just that element, since readRothItem catches it and the list goes on. The outer
 * loop also drops repeated ids. Warnings gather in the shared context in the order the steps run,
 * so reordering the steps changes the output.
 */
#include "engine/plan/roth_conversion_decoder.h"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/plan/decoder_field_readers.h"
#include "engine/plan/inflation_adjusted_flag.h"

namespace kestrova::engine::plandecode {
namespace {

constexpr const char* listPath = "plan.rothConversions";

bool isFiniteNumber(const Json* value) {
  return value != nullptr && jsonread::isFiniteNumber(*value);
}

// Has to agree with the branches of parseRothConversionStrategy. A name accepted here without a
// branch there would end in the FormatError and be dropped as an invalid entry.
bool isKnownStrategy(const std::string& strategy) {
  return strategy == ScheduledRothConversion::strategyName || strategy == FillBracketRothConversion::strategyName ||
         strategy == EffectiveRateRothConversion::strategyName;
}

// Keeps the schedule entries whose year and amount are finite numbers, the first of each year.
void repairSchedule(Json& object, const std::string& path, PlanDecodeContext& context) {
  const Json* schedule = present(object, "schedule");
  if (schedule == nullptr) return;
  const std::string schedulePath = fieldPath(path, "schedule");
  if (!schedule->is_array()) {
    object.erase("schedule");
    context.warn(schedulePath, decodemsg::emptySchedule);
    return;
  }
  Json kept = Json::array();
  // Years are compared after truncation, so 2031.6 and 2031 are the same year. Only an entry that
  // passed the checks claims its year: a 2031 with a text amount leaves 2031 free for a later
  // valid entry.
  std::unordered_set<double> years;
  for (size_t j = 0; j < schedule->size(); ++j) {
    const Json& entry = (*schedule)[j];
    const std::string entryPath = schedulePath + "[" + std::to_string(j) + "]";
    const Json* year = present(entry, "year");
    if (!entry.is_object() || !isFiniteNumber(year) || !isFiniteNumber(present(entry, "amount"))) {
      context.warn(entryPath, decodemsg::invalidScheduleEntry);
    } else if (!years.insert(std::trunc(jsonread::toDouble(*year))).second) {
      context.warn(entryPath + ".year", decodemsg::duplicateScheduleYear);
    } else {
      kept.push_back(entry);
    }
  }
  // `schedule` points into `object`, so the result is collected separately and put in place only
  // after the loop has finished reading the old array.
  object["schedule"] = std::move(kept);
}

// The repairs after the id and the strategy; none of them drops the entry.
void repairFields(Json& object, const std::string& strategy, const std::string& path, PlanDecodeContext& context) {
  // Only the list as a whole is checked; its elements are turned into text by the parser, whatever
  // their type.
  const Json* sources = present(object, "sourceAccountIds");
  if (sources != nullptr && !sources->is_array()) {
    object.erase("sourceAccountIds");
    context.warn(fieldPath(path, "sourceAccountIds"), decodemsg::emptyAccountList);
  }
  dropInvalidOptionalString(object, "destinationAccountId", path, context);
  for (const char* key : {"startYear", "endYear"}) dropInvalidOptionalNumber(object, key, path, context);
  for (const char* key : {"isInflationAdjusted", "inflationAdjusted", "disabled"}) {
    dropInvalidOptionalBool(object, key, path, context);
  }
  // A target rate is repaired only for the strategy that uses it, so a stray one on another
  // strategy causes no warning.
  if (strategy == FillBracketRothConversion::strategyName) defaultFiniteNumber(object, "targetTopRate", path, context);
  if (strategy == EffectiveRateRothConversion::strategyName) {
    defaultFiniteNumber(object, "targetEffectiveRate", path, context);
  }
  dropInvalidOptionalNumber(object, "maxAnnualConversion", path, context);
  // Runs for the other strategies too, so a fillBracket entry with a malformed schedule still gets
  // a warning.
  repairSchedule(object, path, context);
}

// Absent and NaN give 0; anything else is bounded to [0, 1].
double clampRate(std::optional<double> rate) {
  if (!rate || std::isnan(*rate)) return 0.0;
  return clampChecked(*rate, 0.0, 1.0);
}

std::vector<RothConversionScheduleEntry> readSchedule(const Json& object) {
  std::vector<RothConversionScheduleEntry> schedule;
  const Json* entries = present(object, "schedule");
  if (entries == nullptr || !entries->is_array()) return schedule;
  for (const auto& entry : *entries) {
    schedule.push_back({jsonread::requiredWholeNumber(entry, "year"), jsonread::requiredNumber(entry, "amount")});
  }
  return schedule;
}

// Expects an object that repairFields has been through and throws on what remains unreadable. A
// year of 1e300, for instance, is finite and survives the repair, but fails the whole-number read.
std::shared_ptr<const RothConversionStrategy> parseRothConversionStrategy(const Json& object) {
  RothConversionParams common;
  common.strategyId = jsonread::requiredString(object, "id");
  common.name = jsonread::optionalString(object, "name").value_or(common.strategyId);
  if (const Json* sources = present(object, "sourceAccountIds")) {
    for (const auto& source : *sources) common.sourceAccountIds.push_back(jsonread::valueText(source));
  }
  common.destinationAccountId = jsonread::optionalString(object, "destinationAccountId").value_or("");
  common.startYear = jsonread::optionalWholeNumber(object, "startYear");
  common.endYear = jsonread::optionalWholeNumber(object, "endYear");
  common.inflationAdjusted = inflationAdjustedFlag(object);
  common.disabled = jsonread::optionalBool(object, "disabled").value_or(false);

  const std::string strategy = jsonread::requiredString(object, "strategy");
  const std::optional<double> cap = jsonread::optionalNumber(object, "maxAnnualConversion");
  if (strategy == ScheduledRothConversion::strategyName) {
    return std::make_shared<const ScheduledRothConversion>(std::move(common), readSchedule(object));
  }
  if (strategy == FillBracketRothConversion::strategyName) {
    // The top rate is passed on as given, so 1.5 stays 1.5, while the effective rate below is
    // limited and 1.5 becomes 1.
    return std::make_shared<const FillBracketRothConversion>(
        std::move(common), jsonread::optionalNumber(object, "targetTopRate").value_or(0.0), cap);
  }
  if (strategy == EffectiveRateRothConversion::strategyName) {
    return std::make_shared<const EffectiveRateRothConversion>(
        std::move(common), clampRate(jsonread::optionalNumber(object, "targetEffectiveRate")), cap);
  }
  // readRothItem checks the name beforehand, so this is reached only if isKnownStrategy accepts a
  // name that has no branch above.
  throw FormatError("Unknown Roth conversion strategy: " + strategy);
}

// The strategy of one element, or none when the entry is dropped (with its warning).
std::optional<std::shared_ptr<const RothConversionStrategy>> readRothItem(const Json& element, const std::string& path,
                                                                          PlanDecodeContext& context) {
  try {
    // The repairs below change this copy; the caller's document stays as it was.
    Json object = stringKeyedObject(element);
    object["id"] = requiredIdentifier(object, "id");
    defaultName(object, path, context);
    const Json* strategyValue = present(object, "strategy");
    // A missing strategy means a scheduled conversion and brings no warning, while a value that is
    // not a string, such as 2, is handled as an unknown strategy.
    const std::string strategy = strategyValue == nullptr     ? std::string(ScheduledRothConversion::strategyName)
                                 : strategyValue->is_string() ? strategyValue->get<std::string>()
                                                              : std::string();
    // Comes before the field repairs, so an entry dropped here leaves no warnings about its other
    // fields, apart from one for a defaulted name.
    if (!isKnownStrategy(strategy)) {
      context.warn(path, decodemsg::unknownStrategy);
      return std::nullopt;
    }
    object["strategy"] = strategy;
    repairFields(object, strategy, path, context);
    return parseRothConversionStrategy(object);
  } catch (...) {
    // Warnings already recorded for this entry's repairs remain, and this one follows them.
    context.warn(path, decodemsg::invalidListEntry);
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::shared_ptr<const RothConversionStrategy>> decodeRothConversions(const Json* value,
                                                                                 PlanDecodeContext& context) {
  std::vector<std::shared_ptr<const RothConversionStrategy>> strategies;
  if (value == nullptr || value->is_null()) return strategies;
  if (!value->is_array()) {
    context.warn(listPath, decodemsg::nonListValue);
    return strategies;
  }
  // Holds the ids of kept strategies only. An entry dropped earlier does not reserve its id, so a
  // later valid entry may use it.
  std::unordered_set<std::string> taken;
  for (size_t i = 0; i < value->size(); ++i) {
    const std::string path = std::string(listPath) + "[" + std::to_string(i) + "]";
    auto strategy = readRothItem((*value)[i], path, context);
    if (!strategy) continue;
    if (!taken.insert((*strategy)->strategyId).second) {
      context.warn(path + ".id", decodemsg::duplicateIdentifier);
      continue;
    }
    strategies.push_back(std::move(*strategy));
  }
  return strategies;
}

}  // namespace kestrova::engine::plandecode
