/*
 * Reads a simulation request from JSON, checks it and writes it back. fromJson first tests the
 * kinds of the four required parts, then decodes each piece in turn and ends with validate().
 * Limits on counts, percentiles and run indices are checked in validate(), so a request built in
 * code meets them too. The order of the steps decides which message a document with several faults
 * gets.
 */
#include "engine/simulation/simulation_request.h"

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_fields.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

// isKind points to one of Json's own tests, such as &Json::is_array. The returned reference points
// into json and is usable only while json lives.
const Json& requiredPart(const Json& json, std::string_view key, bool (Json::*isKind)() const noexcept,
                         const char* message) {
  const Json* value = jsonread::find(json, key);
  if (value == nullptr || !(value->*isKind)()) throw ArgumentError(message);
  return *value;
}

// Fractions are cut before the comparison, so 7.9 and 7 agree. With neither key the result is
// empty.
std::optional<int64_t> readBaseSeed(const Json& json) {
  const auto randomSeed = jsonread::optionalWholeNumber(json, "randomSeed");
  const auto baseSeed = jsonread::optionalWholeNumber(json, "baseSeed");
  if (randomSeed && baseSeed && *randomSeed != *baseSeed) {
    throw ArgumentError(
        fmt::format("simulation.randomSeed ({}) conflicts with simulation.baseSeed ({})", *randomSeed, *baseSeed));
  }
  return randomSeed ? randomSeed : baseSeed;
}

std::vector<double> readPercentiles(const Json& list) {
  std::vector<double> percentiles;
  percentiles.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    // The path carries the index, such as simulation.percentiles[1] for the second entry, so an
    // error can name it.
    percentiles.push_back(numberAt(list[i], fmt::format("simulation.percentiles[{}]", i)));
  }
  return percentiles;
}

// A value that is not a list means no restriction, while an empty list gives an empty set, which
// validate() refuses. The set sorts and drops repeats: [3, 1, 3] becomes {1, 3}.
std::optional<std::set<int64_t>> readRunIndexSubset(const Json& json) {
  const Json* list = jsonread::find(json, "runIndexSubset");
  if (list == nullptr || !list->is_array()) return std::nullopt;
  std::set<int64_t> indices;
  for (const auto& element : *list) {
    // A null element is refused too, not skipped as absent.
    if (!element.is_number()) jsonread::throwWrongKind("runIndexSubset[]", "a number", &element);
    indices.insert(jsonread::toWholeNumber(element, "runIndexSubset[]"));
  }
  return indices;
}

}  // namespace

SimulationRequest SimulationRequest::fromJson(const Json& json) {
  // Messages show offending values, and showing one recurses through its levels.
  requireJsonNestingWithinLimit(json);
  // All four kinds are tested before anything is decoded, so a missing "execution" is reported
  // ahead of a fault inside the scenario.
  const Json& scenario = requiredPart(json, "scenario", &Json::is_object, "simulation.scenario is required");
  const Json& criteria = requiredPart(json, "criteria", &Json::is_array, "simulation.criteria must be an array");
  const Json& percentiles =
      requiredPart(json, "percentiles", &Json::is_array, "simulation.percentiles must be an array");
  const Json& execution = requiredPart(json, "execution", &Json::is_object, "simulation.execution is required");

  SimulationRequest request;
  request.baseSeed = readBaseSeed(json);
  request.scenario = SimulationScenario::fromJson(scenario);
  request.criteria.reserve(criteria.size());
  for (const auto& element : criteria) {
    // A null element is let through here and then fails as a criterion without an id.
    request.criteria.push_back(SimulationCriterionConfig::fromJson(simulationfields::requiredObjectOrNull(element)));
  }
  request.percentiles = readPercentiles(percentiles);
  request.execution = SimulationExecutionOptions::fromJson(execution);
  // A value of another kind is ignored and leaves the override unset.
  if (const Json* allocation = jsonread::find(json, "investmentAllocationOverride");
      allocation != nullptr && allocation->is_object()) {
    request.investmentAllocationOverride = SimulationInvestmentAllocationOverride::fromJson(*allocation);
  }
  request.runIndexSubset = readRunIndexSubset(json);
  request.validate();
  return request;
}

void SimulationRequest::validate() const {
  if (criteria.empty()) throw ArgumentError("simulation.criteria must contain at least one criterion");
  for (const auto& criterion : criteria) criterion.validate();

  if (percentiles.empty()) throw ArgumentError("simulation.percentiles must be provided and non-empty");
  for (size_t i = 0; i < percentiles.size(); ++i) {
    const double percentile = percentiles[i];
    // The negated form also refuses NaN, which fails both comparisons.
    if (!(percentile >= 0 && percentile <= 100)) {
      throw ArgumentError("simulation.percentiles must be between 0 and 100, got " + doubleText(percentile));
    }
    // Looking back only at earlier entries reports faults in list order: [10, 10, 101] stops at
    // the duplicate, [101, 10, 10] at the range.
    for (size_t earlier = 0; earlier < i; ++earlier) {
      if (percentiles[earlier] == percentile) {
        throw ArgumentError("simulation.percentiles cannot contain duplicates: " + doubleText(percentile));
      }
    }
  }

  if (execution.parallelism < 1) {
    throw ArgumentError(
        fmt::format("simulation.execution.parallelism must be positive, got {}", execution.parallelism));
  }
  execution.precision.validate("simulation.execution.precision");
  // fromJson has already checked an override it read; this covers one set or changed in code.
  if (investmentAllocationOverride) investmentAllocationOverride->validate();

  if (runIndexSubset) {
    if (runIndexSubset->empty()) throw ArgumentError("simulation.runIndexSubset must be null or non-empty");
    // The set is sorted, so testing its first entry covers the rest.
    if (const int64_t lowest = *runIndexSubset->begin(); lowest < 0) {
      throw ArgumentError(fmt::format("simulation.runIndexSubset values must be non-negative, got {}", lowest));
    }
  }

  // An absent run count passes, and so does the maximum itself.
  if (scenario.runCount && *scenario.runCount > maxRunCount) {
    throw ArgumentError(
        fmt::format("simulation.scenario.runCount must be at most {}, got {}", maxRunCount, *scenario.runCount));
  }
}

Json SimulationRequest::toJson() const {
  Json json = Json::object();
  json["scenario"] = scenario.toJson();
  Json criteriaJson = Json::array();
  for (const auto& criterion : criteria) criteriaJson.push_back(criterion.toJson());
  json["criteria"] = std::move(criteriaJson);
  json["percentiles"] = percentiles;
  json["execution"] = execution.toJson();
  // Optional parts that are unset are left out, not written as null.
  if (baseSeed) json["baseSeed"] = *baseSeed;
  if (investmentAllocationOverride) json["investmentAllocationOverride"] = investmentAllocationOverride->toJson();
  if (runIndexSubset) json["runIndexSubset"] = *runIndexSubset;
  return json;
}

}  // namespace kestrova::engine
