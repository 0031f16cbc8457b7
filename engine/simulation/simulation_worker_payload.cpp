#include "engine/simulation/simulation_worker_payload.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

// A folder given as blanks is no folder.
std::optional<std::string> folderOf(const Json& json, std::string_view key) {
  auto folder = simulationfields::trimmedText(json, key);
  if (folder && folder->empty()) return std::nullopt;
  return folder;
}

}  // namespace

Json SimulationWorkerPayload::toJson() const {
  Json state = currentFinancialState->toJson();
  state["currentDate"] = currentFinancialState->currentDate.toIso8601String();
  Json specs = Json::array();
  for (const SimulationRunSpec& spec : runSpecs) specs.push_back(spec.toJson());

  Json json = Json::object();
  json["plan"] = plan->toJson();
  json["currentFinancialState"] = std::move(state);
  json["request"] = request->toJson();
  json["userContext"] = userContext ? userContext->toJson() : Json::object();
  if (taxRulePackBaseDirectory) json["taxRulePackBaseDirectory"] = *taxRulePackBaseDirectory;
  if (historicalDatasetBaseDirectory) json["historicalDatasetBaseDirectory"] = *historicalDatasetBaseDirectory;
  json["runSpecs"] = std::move(specs);
  json["collectExecutionDiagnostics"] = collectExecutionDiagnostics;
  return json;
}

SimulationWorkerPayload SimulationWorkerPayload::fromJson(const Json& json) {
  SimulationWorkerPayload payload;
  payload.historicalDatasetBaseDirectory = folderOf(json, "historicalDatasetBaseDirectory");
  auto plan =
      std::make_shared<const FinancialPlan>(FinancialPlan::decode(simulationfields::objectOrEmpty(json, "plan")).plan);

  const Json state = simulationfields::objectOrEmpty(json, "currentFinancialState");
  const Json* currentDate = jsonread::find(state, "currentDate");
  const DateTime stateDate = currentDate != nullptr && currentDate->is_string()
                                 ? DateTime::parse(currentDate->get<std::string>())
                                 : plan->startDate;
  payload.currentFinancialState =
      std::make_shared<const CurrentFinancialState>(CurrentFinancialState::fromJson(state, stateDate));
  payload.plan = std::move(plan);
  payload.request = std::make_shared<const SimulationRequest>(
      SimulationRequest::fromJson(simulationfields::objectOrEmpty(json, "request")));

  const Json household = simulationfields::objectOrEmpty(json, "userContext");
  if (!household.empty()) payload.userContext = UserAccountContext::fromJson(household);
  payload.taxRulePackBaseDirectory = folderOf(json, "taxRulePackBaseDirectory");

  if (const Json* specs = jsonread::find(json, "runSpecs"); specs != nullptr) {
    if (!specs->is_array()) throw ArgumentError("worker payload runSpecs must be an array");
    for (const Json& spec : *specs) payload.runSpecs.push_back(SimulationRunSpec::fromJson(spec));
  }
  payload.collectExecutionDiagnostics = jsonread::optionalBool(json, "collectExecutionDiagnostics").value_or(false);
  return payload;
}

}  // namespace kestrova::engine
