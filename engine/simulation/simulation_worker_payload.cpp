/*
 * Converts a worker's payload to JSON and back. toJson writes the plan, the state, the request and
 * the run assignments, and fromJson rebuilds them as shared, read-only objects, filling in
 * defaults for what is absent. The keys are spelled out in both directions and must be changed
 * together. The stop token, the run claims, the batch index and the runFinished callback are not
 * written, so a payload read back does not carry them.
 */
#include "engine/simulation/simulation_worker_payload.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

// A folder given as blanks is no folder.
std::optional<std::string> folderOf(const Json& json, std::string_view key) {
  // Trimming turns a folder of blanks into an empty string, which the next line treats like a
  // missing key.
  auto folder = simulationfields::trimmedText(json, key);
  if (folder && folder->empty()) return std::nullopt;
  return folder;
}

// The household as the payload carries it: members without an id or a birth year are left out,
// the codes take their defaults; TypeError for a value of the wrong kind. None for an empty map.
std::optional<UserAccountContext> householdOf(const Json& json) {
  // toJson writes an empty object when there is no household, so this brings back the same state.
  if (json.empty()) return std::nullopt;
  UserAccountContext household;
  if (const Json* users = jsonread::find(json, "users"); users != nullptr && users->is_array()) {
    for (const Json& element : *users) {
      // An element that is not an object is read as an empty one, and is then left out for want of
      // an id.
      const Json user = element.is_object() ? element : Json::object();
      // All four fields are read before the check below, so a value of the wrong kind is reported
      // even in a member that would be left out.
      const std::string id = simulationfields::trimmedText(user, "id").value_or("");
      const std::optional<int64_t> birthYear = jsonread::optionalWholeNumber(user, "birthYear");
      const std::optional<int64_t> birthMonth = jsonread::optionalWholeNumber(user, "birthMonth");
      std::optional<std::string> name = simulationfields::trimmedText(user, "name");
      if (id.empty() || !birthYear) continue;
      if (name && name->empty()) name.reset();
      household.users.push_back(
          {.id = id, .name = std::move(name), .birthYear = *birthYear, .birthMonth = birthMonth.value_or(1)});
    }
  }
  household.primaryUserId = simulationfields::trimmedText(json, "primaryUserId");
  household.countryCode = simulationfields::trimmedText(json, "countryCode").value_or("USA");
  household.stateCode = simulationfields::trimmedText(json, "stateCode");
  // Stored in upper case, so "abc" becomes "ABC"; a blank code leaves the field unset.
  if (const auto locality = simulationfields::trimmedText(json, "localityCode"); locality && !locality->empty()) {
    household.localityCode = toUpperAscii(*locality);
  }
  household.currencyCode = simulationfields::trimmedText(json, "currencyCode").value_or("USD");
  return household;
}

}  // namespace

Json SimulationWorkerPayload::toJson() const {
  Json state = currentFinancialState->toJson();
  // Written explicitly because fromJson looks for the date under this key and otherwise falls back
  // to the plan's start date.
  state["currentDate"] = currentFinancialState->currentDate.toIso8601String();
  Json assignments = Json::array();
  for (const SimulationRunAssignment& runAssignment : runAssignments) assignments.push_back(runAssignment.toJson());

  Json json = Json::object();
  json["plan"] = plan->toJson();
  json["currentFinancialState"] = std::move(state);
  json["request"] = request->toJson();
  json["userContext"] = userContext ? userContext->toJson() : Json::object();
  if (taxRulePackBaseDirectory) json["taxRulePackBaseDirectory"] = *taxRulePackBaseDirectory;
  if (historicalDatasetBaseDirectory) json["historicalDatasetBaseDirectory"] = *historicalDatasetBaseDirectory;
  // The key is runSpecs although the member is runAssignments; fromJson reads the same key.
  json["runSpecs"] = std::move(assignments);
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
  // The plan is decoded first because its start date stands in when the state has no date text.
  const DateTime stateDate = currentDate != nullptr && currentDate->is_string()
                                 ? DateTime::parse(currentDate->get<std::string>())
                                 : plan->startDate;
  payload.currentFinancialState =
      std::make_shared<const CurrentFinancialState>(CurrentFinancialState::fromJson(state, stateDate));
  // Moved only now, since the fallback above still needed the local pointer.
  payload.plan = std::move(plan);
  payload.request = std::make_shared<const SimulationRequest>(
      SimulationRequest::fromJson(simulationfields::objectOrEmpty(json, "request")));

  payload.userContext = householdOf(simulationfields::objectOrEmpty(json, "userContext"));
  payload.taxRulePackBaseDirectory = folderOf(json, "taxRulePackBaseDirectory");

  if (const Json* assignments = jsonread::find(json, "runSpecs"); assignments != nullptr) {
    // A missing key simply leaves no assignments, while a value of another kind is an error.
    if (!assignments->is_array()) throw ArgumentError("worker payload runSpecs must be an array");
    for (const Json& runAssignment : *assignments)
      payload.runAssignments.push_back(SimulationRunAssignment::fromJson(runAssignment));
  }
  payload.collectExecutionDiagnostics = jsonread::optionalBool(json, "collectExecutionDiagnostics").value_or(false);
  return payload;
}

}  // namespace kestrova::engine
