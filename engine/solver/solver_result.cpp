/*
 * Converts a SolverResult to a JSON document and back. Writing validates first and leaves out
 * optional values that are not set. Reading fills a default result key by key through the local
 * helpers, hands nested objects to the readers of their own types, and validates last, so an
 * unresolved simulator is refused in both directions. A missing status is an error, while a
 * missing bracket or run count falls back to the default.
 */
#include "engine/solver/solver_result.h"

#include <algorithm>
#include <memory>

#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"
#include "engine/solver/solver_document_fields.h"

namespace kestrova::engine {
namespace {

using simulationfields::optionalReal;
using solverfields::objectAt;

// An absent, null or non-text status is refused, so the solved that a new SolverResult starts with
// cannot stand in for a missing key. Text that names no status gets a separate message that quotes
// it.
SolverStatus readStatus(const Json& json) {
  const Json* value = jsonread::find(json, "status");
  if (value == nullptr || !value->is_string()) throw ArgumentError("solverResult.status is required");
  const auto& text = value->get_ref<const std::string&>();
  if (const auto status = parseSolverStatus(text)) return *status;
  throw ArgumentError("Unknown solverResult.status: " + text);
}

// Absent and null both give the default that the struct itself starts with. A value of another
// kind becomes nullopt below, so a number and an unknown name end in the same error.
SolverAnswerGuarantee readAnswerGuarantee(const Json& json) {
  const Json* value = jsonread::find(json, "answerGuarantee");
  if (value == nullptr || value->is_null()) return SolverAnswerGuarantee::boundaryUnderMonotonicModel;
  const auto guarantee =
      value->is_string() ? parseSolverAnswerGuarantee(value->get_ref<const std::string&>()) : std::nullopt;
  if (!guarantee) throw ArgumentError("Unknown solverResult.answerGuarantee: " + jsonread::valueText(*value));
  return *guarantee;
}

// Every element of the list under `key` as an object (null reads as an empty one), read by `read`.
template <typename T>
std::vector<T> readObjectList(const Json& json, std::string_view key, T (*read)(const Json&)) {
  std::vector<T> items;
  const Json* list = solverfields::optionalList(json, key);
  if (list == nullptr) return items;
  items.reserve(list->size());
  // A null element suits one caller and not the other: in neighbourhood it reads as a default
  // summary with candidate 0, in trace it fails because an empty object has no stage.
  for (const auto& element : *list) items.push_back(read(simulationfields::requiredObjectOrNull(element)));
  return items;
}

template <typename T>
Json objectListToJson(const std::vector<T>& items) {
  // Starting from an array makes an empty vector come out as [] and not as null.
  Json json = Json::array();
  for (const auto& item : items) json.push_back(item.toJson());
  return json;
}

std::optional<SimulationRequest> readSimulationRequest(const Json& json, std::string_view key) {
  const Json* value = objectAt(json, key);
  return value ? std::optional(SimulationRequest::fromJson(*value)) : std::nullopt;
}

std::vector<std::string> readWarnings(const Json& json) {
  std::vector<std::string> warnings;
  const Json* list = solverfields::optionalList(json, "warnings");
  if (list == nullptr) return warnings;
  // Elements are turned into text, not checked to be strings, so a number in the list becomes a
  // warning code and not an error.
  for (const auto& element : *list) warnings.push_back(jsonread::valueText(element));
  return warnings;
}

Json financialStateToJson(const CurrentFinancialState& state) {
  Json json = {{"currentDate", state.currentDate.toIso8601String()}};
  // The date is added here beside the keys of the state's own toJson, because
  // CurrentFinancialState::fromJson takes it back as a separate argument. The values can be moved
  // since lists is a local that is not used again.
  Json lists = state.toJson();
  for (auto& [key, value] : lists.items()) json[key] = std::move(value);
  return json;
}

// The date is required only once the object is there; without the object the whole state stays
// unset. The document key differs from the member name currentFinancialState.
std::optional<CurrentFinancialState> readFinancialState(const Json& json) {
  const Json* value = objectAt(json, "resolvedFinancialState");
  if (value == nullptr) return std::nullopt;
  const Json* currentDate = jsonread::find(*value, "currentDate");
  if (currentDate == nullptr || !currentDate->is_string()) {
    throw ArgumentError("solverResult.resolvedFinancialState.currentDate is required");
  }
  return CurrentFinancialState::fromJson(*value, DateTime::parse(currentDate->get_ref<const std::string&>()));
}

}  // namespace

void SolverResult::validate() const {
  if (resolvedSimulator == SolverSimulator::infer) {
    throw ArgumentError(
        "SolverResult.resolvedSimulator must be a concrete simulator, not infer — the answer is not interpretable "
        "without knowing which simulator produced it");
  }
}

// Compares whole codes with case: "nonMonotonic" is found only if an element equals it exactly.
bool SolverResult::hasWarning(std::string_view code) const {
  return std::find(warnings.begin(), warnings.end(), code) != warnings.end();
}

// Keys come out in the order they are added here, so moving a statement changes the written text.
Json SolverResult::toJson() const {
  validate();
  Json json = {{"status", jsonName(status)}};
  // Tests presence and not the value, so an answer of 0 is still written.
  if (answer) json["answer"] = *answer;
  json["bracket"] = bracket.toJson();
  json["trace"] = objectListToJson(trace);
  json["answerEvaluation"] = answerEvaluation.toJson();
  json["neighbourhood"] = objectListToJson(neighbourhood);
  json["assumptions"] = assumptions.toJson();
  json["resolvedSimulator"] = jsonName(resolvedSimulator);
  json["resolvedRunCount"] = resolvedRunCount;
  json["diagnostics"] = diagnostics.toJson();
  json["answerGuarantee"] = jsonName(answerGuarantee);
  if (achievedSuccessRate) json["achievedSuccessRate"] = *achievedSuccessRate;
  if (answerSimulationRequest) json["answerSimulationRequest"] = answerSimulationRequest->toJson();
  if (achievedRateSimulationRequest) json["achievedRateSimulationRequest"] = achievedRateSimulationRequest->toJson();
  // Unlike trace and neighbourhood, which are written as [] when empty, an empty warnings list
  // leaves no key.
  if (!warnings.empty()) json["warnings"] = warnings;
  if (resolvedPlan) json["resolvedPlan"] = resolvedPlan->toJson();
  if (currentFinancialState) json["resolvedFinancialState"] = financialStateToJson(*currentFinancialState);
  if (resolvedUserContext) json["resolvedUserContext"] = resolvedUserContext->toJson();
  if (resolvedQuickInputs) json["resolvedQuickInputs"] = resolvedQuickInputs->toJson();
  if (baselineFreeCashFlow) json["baselineFreeCashFlow"] = *baselineFreeCashFlow;
  return json;
}

// Values are looked up by key, so the order in the document does not matter. The order of the
// statements decides which error is reported when several values are bad.
SolverResult SolverResult::fromJson(const Json& json) {
  // Messages show offending values, and showing one recurses through its levels.
  requireJsonNestingWithinLimit(json);
  SolverResult result;
  result.status = readStatus(json);
  result.answer = optionalReal(json, "answer");
  if (const Json* bracket = objectAt(json, "bracket")) result.bracket = SolverBracket::fromJson(*bracket);
  result.trace = readObjectList(json, "trace", &SolverIteration::fromJson);
  if (const Json* evaluation = objectAt(json, "answerEvaluation")) {
    result.answerEvaluation = SolverEvaluationSummary::fromJson(*evaluation);
  }
  result.neighbourhood = readObjectList(json, "neighbourhood", &SolverEvaluationSummary::fromJson);
  if (const Json* assumptions = objectAt(json, "assumptions")) {
    result.assumptions = ResolvedSolverAssumptions::fromJson(*assumptions);
  }
  const Json* simulator = jsonread::find(json, "resolvedSimulator");
  // The parser takes a value and not a pointer, so a missing key is handed over as JSON null.
  result.resolvedSimulator =
      parseSolverSimulator(simulator ? *simulator : Json(nullptr), "solverResult.resolvedSimulator");
  result.resolvedRunCount = jsonread::optionalWholeNumber(json, "resolvedRunCount").value_or(0);
  if (const Json* diagnostics = objectAt(json, "diagnostics")) {
    result.diagnostics = SolverDiagnostics::fromJson(*diagnostics);
  }
  result.answerGuarantee = readAnswerGuarantee(json);
  result.achievedSuccessRate = optionalReal(json, "achievedSuccessRate");
  result.answerSimulationRequest = readSimulationRequest(json, "answerSimulationRequest");
  result.achievedRateSimulationRequest = readSimulationRequest(json, "achievedRateSimulationRequest");
  result.warnings = readWarnings(json);
  if (const Json* plan = objectAt(json, "resolvedPlan")) {
    result.resolvedPlan = std::make_shared<const FinancialPlan>(FinancialPlan::decode(*plan).plan);
  }
  result.currentFinancialState = readFinancialState(json);
  if (const Json* household = objectAt(json, "resolvedUserContext")) {
    result.resolvedUserContext = UserAccountContext::fromJson(*household);
  }
  result.baselineFreeCashFlow = optionalReal(json, "baselineFreeCashFlow");
  if (const Json* inputs = objectAt(json, "resolvedQuickInputs")) {
    result.resolvedQuickInputs = ResolvedQuickPlanInputs::fromJson(*inputs);
  }
  // Comes last, so a result naming infer is refused only after the other keys have been read, and
  // an error in one of those is reported first.
  result.validate();
  return result;
}

}  // namespace kestrova::engine
