/*
 * Reads and writes the outcome of one criterion; reading is lenient about missing values, so that
 * what toJson leaves out comes back as its default.
 */
#include "engine/simulation/simulation_criterion_result.h"

#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

SimulationCriterionResult SimulationCriterionResult::fromJson(const Json& json) {
  return {.criterionId = jsonread::optionalString(json, "criterionId").value_or(""),
          .passed = jsonread::optionalBool(json, "passed").value_or(false),
          .reason = jsonread::optionalString(json, "reason"),
          .details = simulationfields::objectOrEmpty(json, "details")};
}

Json SimulationCriterionResult::toJson() const {
  Json json = Json::object();
  json["criterionId"] = criterionId;
  json["passed"] = passed;
  // An empty reason that is set is still written, unlike empty details.
  if (reason) json["reason"] = *reason;
  if (!details.empty()) json["details"] = details;
  return json;
}

}  // namespace kestrova::engine
