#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "engine/base/json.h"

namespace kestrova::engine {

// Sent once, before the first run: {"type": "started", "totalRuns": n}.
struct SimulationStartedEvent {
  int64_t totalRuns = 0;

  Json toJson() const;
  bool operator==(const SimulationStartedEvent&) const = default;
};

// Sent after each finished run, the count growing by one each time:
// {"type": "runCompleted", "completed": c, "totalRuns": n}.
struct SimulationRunCompletedEvent {
  int64_t completed = 0;
  int64_t totalRuns = 0;

  Json toJson() const;
  bool operator==(const SimulationRunCompletedEvent&) const = default;
};

using SimulationProgressEvent = std::variant<SimulationStartedEvent, SimulationRunCompletedEvent>;

Json toJson(const SimulationProgressEvent& event);

// The event a progress message stands for; none for a message that is not an object, of another
// type, or without one of its numbers (numbers are cut to whole ones). TypeError for a present
// value that is not a number, FormatError for one that is not finite or beyond 64 bits.
std::optional<SimulationProgressEvent> decodeSimulationProgressEvent(const Json& message);

// How far a running simulation has come: (0, n) once started, (c, n) after run c.
struct SimulationProgress {
  int64_t completed = 0;
  int64_t totalRuns = 0;

  bool operator==(const SimulationProgress&) const = default;
};

}  // namespace kestrova::engine
