/*
 * Turns progress events into JSON messages and back. The "type" text written by an event's toJson
 * picks the branch when decoding, so both spellings must change together. An incomplete or unknown
 * message decodes to nothing, while errors from reading a malformed number go on to the caller.
 */
#include "engine/simulation/simulation_progress.h"

#include <string_view>

#include "engine/base/json_read.h"

namespace kestrova::engine {

Json SimulationStartedEvent::toJson() const {
  return Json{{"type", "started"}, {"totalRuns", totalRuns}};
}

Json SimulationRunCompletedEvent::toJson() const {
  return Json{{"type", "runCompleted"}, {"completed", completed}, {"totalRuns", totalRuns}};
}

Json toJson(const SimulationProgressEvent& event) {
  return std::visit([](const auto& value) { return value.toJson(); }, event);
}

std::optional<SimulationProgressEvent> decodeSimulationProgressEvent(const Json& message) {
  const Json* type = jsonread::find(message, "type");
  if (type == nullptr || !type->is_string()) return std::nullopt;
  // The view points into message, which outlives it.
  const std::string_view name = type->get_ref<const std::string&>();
  if (name == "started") {
    const std::optional<int64_t> totalRuns = jsonread::optionalWholeNumber(message, "totalRuns");
    if (!totalRuns) return std::nullopt;
    return SimulationStartedEvent{*totalRuns};
  }
  if (name == "runCompleted") {
    // Both numbers are read before either is tested, so a "totalRuns" of the wrong kind throws
    // even when "completed" is missing.
    const std::optional<int64_t> completed = jsonread::optionalWholeNumber(message, "completed");
    const std::optional<int64_t> totalRuns = jsonread::optionalWholeNumber(message, "totalRuns");
    if (!completed || !totalRuns) return std::nullopt;
    return SimulationRunCompletedEvent{*completed, *totalRuns};
  }
  return std::nullopt;
}

}  // namespace kestrova::engine
