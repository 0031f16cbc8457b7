#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/solver/solver_stage.h"

namespace kestrova::engine {

// One evaluated candidate, reported while a search runs.
struct SolverProgressEvent {
  SolverStage stage = SolverStage::preSolve;
  int64_t evaluationIndex = 0;
  double candidate = 0;
  bool feasible = false;
  OrderedMap<std::string, double> metrics;
  std::optional<double> bestFeasible;
  std::optional<double> firstInfeasible;
  int64_t remainingGridSteps = 0;
  // True until a feasible candidate is known.
  bool provisional = false;

  // {"type": "solverProgress", "stage", "evaluationIndex", "candidate", "feasible", "metrics"
  // (when not empty), "bestFeasible" and "firstInfeasible" (when known), "remainingGridSteps",
  // "provisional"}.
  Json toJson() const;
  bool operator==(const SolverProgressEvent&) const = default;
};

// The event a message holds; none when the message is no progress event. TypeError for a value
// of the wrong kind inside one.
std::optional<SolverProgressEvent> decodeSolverProgressEvent(const Json& message);

using SolverProgressCallback = std::function<void(const SolverProgressEvent&)>;

}  // namespace kestrova::engine
