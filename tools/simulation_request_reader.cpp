/*
 * Reads a simulation request strictly: unknown keys are refused before the engine decodes the
 * document. The nesting limit comes first, then the top level, scenario, criteria and execution,
 * so of several unknown keys the first in that order is reported.
 */
#include "tools/simulation_request_reader.h"

#include <string>

#include "engine/base/json_document.h"
#include "engine/base/json_fields.h"

namespace kestrova::tools {

using namespace kestrova::engine;

namespace {

// Values that are not objects are left to the engine reader, which ignores or refuses them.
const Json* objectUnder(const Json& parent, std::string_view key) {
  const auto found = parent.find(key);
  // The pointer leads into `parent` and is valid only as long as that document is.
  return found != parent.end() && found->is_object() ? &*found : nullptr;
}

// The contents of factoryParams and assumptionOverrides are not checked here, only their names.
void checkScenario(const Json& scenario) {
  JsonFields(scenario, "scenario")
      .allowOnly({"id", "name", "factoryType", "factoryParams", "assumptionOverrides", "runCount"});
}

void checkCriteria(const Json& criteria) {
  for (size_t index = 0; index < criteria.size(); ++index) {
    // A skipped entry still counts, so the path keeps the position in the document: the second
    // entry is criteria[1] whatever the first one is.
    if (!criteria[index].is_object()) continue;
    const std::string path = "criteria[" + std::to_string(index) + "]";
    JsonFields(criteria[index], path).allowOnly({"id", "type", "params"});
    if (const Json* params = objectUnder(criteria[index], "params")) {
      JsonFields(*params, path + ".params").allowOnly({"minimumFinalNetWorth", "minFinalNetWorth", "basis"});
    }
  }
}

void checkExecution(const Json& execution) {
  JsonFields(execution, "execution")
      .allowOnly({"parallelism", "executionModel", "retainRunSnapshots", "retainRunSummaries", "retainYearlyNetWorth",
                  "precision"});
  if (const Json* precision = objectUnder(execution, "precision")) {
    JsonFields(*precision, "execution.precision").allowOnly({"mode", "intervalMonths"});
  }
}

}  // namespace

SimulationRequest readSimulationRequest(const Json& document) {
  requireJsonNestingWithinLimit(document);
  // The empty path leaves top-level keys without a prefix in messages, whereas nested ones read
  // like scenario.runcount.
  JsonFields(document, "")
      .allowOnly({"scenario", "criteria", "percentiles", "execution", "baseSeed", "randomSeed",
                  "investmentAllocationOverride", "runIndexSubset"});
  if (const Json* scenario = objectUnder(document, "scenario")) checkScenario(*scenario);
  if (const auto criteria = document.find("criteria"); criteria != document.end() && criteria->is_array()) {
    checkCriteria(*criteria);
  }
  if (const Json* execution = objectUnder(document, "execution")) checkExecution(*execution);
  return SimulationRequest::fromJson(document);
}

}  // namespace kestrova::tools
