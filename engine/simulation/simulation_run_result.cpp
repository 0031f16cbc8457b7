/*
 * Converts a simulation run's result from JSON and back. Both fromJson overloads share one reader
 * for everything but the period summaries, which come either from the document or from records the
 * caller already holds. Reading is forgiving for many fields, with defaults for missing values,
 * while some values still throw when malformed. Optional lists keep the difference between absent
 * and empty, so toJson writes a key for an empty list and none for an absent one.
 */
#include "engine/simulation/simulation_run_result.h"

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

// A date that may be missing or unreadable without failing the run's outcome.
std::optional<DateTime> lenientDate(const Json& json, std::string_view key) {
  // Missing, null and unparsable dates all end as none. The ranking of runs then falls back on the
  // next time it knows.
  const Json* value = jsonread::find(json, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  const std::string text = jsonread::valueText(*value);
  try {
    return DateTime::parse(text);
  } catch (const KestrovaError&) {
    return std::nullopt;
  }
}

// The elements of the list under `key`, each an object (anything else an empty one) read with
// `read`; none when the value is not a list.
template <typename T, typename Read>
std::optional<std::vector<T>> objectList(const Json& json, std::string_view key, Read read) {
  const Json* list = jsonread::find(json, key);
  // None is kept apart from an empty list: a key holding [] gives a list with no items, while a
  // missing key or a value such as 5 gives none.
  if (list == nullptr || !list->is_array()) return std::nullopt;
  // Both branches of the choice below are const lvalues, so the element is passed by reference and
  // not copied first.
  static const Json empty = Json::object();
  std::vector<T> items;
  items.reserve(list->size());
  // An element that is no object still takes its place: [{...}, 7] gives two items, the second
  // read from {}, so count and positions match the document.
  for (const auto& element : *list) items.push_back(read(element.is_object() ? element : empty));
  return items;
}

// Leaves `summaries` unset; each fromJson fills it from its own source.
SimulationRunResult readWithoutSummaries(const Json& json) {
  // Comes before any field is read, so a document nested too deeply is refused before its contents
  // are copied into the result.
  requireJsonNestingWithinLimit(json);
  SimulationRunResult result;
  result.runIndex = jsonread::optionalWholeNumber(json, "runIndex").value_or(0);
  result.seed = jsonread::optionalWholeNumber(json, "seed");
  // A document that does not say whether the run succeeded counts as a failure.
  result.success = jsonread::optionalBool(json, "success").value_or(false);
  // Stricter than the two dates below: a malformed end time throws, while a missing one leaves the
  // member's default.
  if (const auto endedAt = jsonread::optionalString(json, "endedAt")) result.endedAt = DateTime::parse(*endedAt);
  result.terminationEventTime = lenientDate(json, "terminationEventTime");
  result.lastSnapshotDate = lenientDate(json, "lastSnapshotDate");
  result.terminationReason = jsonread::optionalString(json, "terminationReason");
  result.elapsedMonths = jsonread::optionalWholeNumber(json, "elapsedMonths");
  result.snapshotCount = jsonread::optionalWholeNumber(json, "snapshotCount");
  result.runParams = simulationfields::objectOrEmpty(json, "runParams");
  result.finalNetWorth = simulationfields::optionalReal(json, "finalNetWorth").value_or(0.0);
  result.finalNetWorthInflationAdjusted =
      simulationfields::optionalReal(json, "finalNetWorthInflationAdjusted").value_or(0.0);
  // An index is a factor, so the default is 1, meaning no inflation, and not 0.
  result.totalRelativeInflationIndex =
      simulationfields::optionalReal(json, "totalRelativeInflationIndex").value_or(1.0);
  // Unlike the lists below, this one has no absent state: a missing list becomes an empty one, and
  // toJson then writes it as [].
  result.criterionResults =
      objectList<SimulationCriterionResult>(json, "criterionResults", SimulationCriterionResult::fromJson)
          .value_or(std::vector<SimulationCriterionResult>{});
  // Snapshots are kept as raw JSON objects and not decoded into a type.
  result.snapshots = objectList<Json>(json, "snapshots", [](const Json& snapshot) { return snapshot; });
  result.yearlyNetWorth = objectList<YearlyNetWorthPoint>(json, "yearlyNetWorth", YearlyNetWorthPoint::fromJson);
  return result;
}

}  // namespace

SimulationRunResult SimulationRunResult::fromJson(const Json& json) {
  SimulationRunResult result = readWithoutSummaries(json);
  // Without a list under "summaries" the member stays unset, so toJson leaves the key out again.
  if (auto summaries = objectList<ProjectionPeriodSummary>(json, "summaries", ProjectionPeriodSummary::fromJson)) {
    result.summaries.emplace(*summaries);
  }
  return result;
}

// Any "summaries" in the document are ignored in favour of the records given. The member is set
// even when they are empty, so toJson then writes an empty list.
SimulationRunResult SimulationRunResult::fromJson(const Json& json,
                                                  std::vector<ProjectionPeriodSummary> summaryRecords) {
  SimulationRunResult result = readWithoutSummaries(json);
  result.summaries.emplace(summaryRecords);
  return result;
}

// Optional members are written only when set, while the figures, the success flag and the
// criterion results are always written.
Json SimulationRunResult::toJson() const {
  Json json = Json::object();
  json["runIndex"] = runIndex;
  if (seed) json["seed"] = *seed;
  json["success"] = success;
  json["endedAt"] = endedAt.toIso8601String();
  if (terminationEventTime) json["terminationEventTime"] = terminationEventTime->toIso8601String();
  if (lastSnapshotDate) json["lastSnapshotDate"] = lastSnapshotDate->toIso8601String();
  if (terminationReason) json["terminationReason"] = *terminationReason;
  if (elapsedMonths) json["elapsedMonths"] = *elapsedMonths;
  if (snapshotCount) json["snapshotCount"] = *snapshotCount;
  // Empty parameters are left out, so a run without parameters has no "runParams" key.
  if (!runParams.empty()) json["runParams"] = runParams.toJson();
  json["finalNetWorth"] = finalNetWorth;
  json["finalNetWorthInflationAdjusted"] = finalNetWorthInflationAdjusted;
  json["totalRelativeInflationIndex"] = totalRelativeInflationIndex;
  Json results = Json::array();
  for (const auto& criterionResult : criterionResults) results.push_back(criterionResult.toJson());
  json["criterionResults"] = std::move(results);
  if (snapshots) json["snapshots"] = *snapshots;
  if (summaries) {
    Json list = Json::array();
    // The summaries are held in a form of their own; expanded() gives back the single records,
    // which are written one by one.
    for (const ProjectionPeriodSummary& summary : summaries->expanded()) list.push_back(summary.toJson());
    json["summaries"] = std::move(list);
  }
  if (yearlyNetWorth) {
    Json list = Json::array();
    for (const auto& point : *yearlyNetWorth) list.push_back(point.toJson());
    json["yearlyNetWorth"] = std::move(list);
  }
  return json;
}

}  // namespace kestrova::engine
