#pragma once

#include <cstdint>

#include "engine/base/json.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/simulation/simulation_execution_model.h"

namespace kestrova::engine {

// How a simulation is carried out: on how many workers, and what each run keeps.
struct SimulationExecutionOptions {
  int64_t parallelism = 2;
  SimulationExecutionModel executionModel = SimulationExecutionModel::isolate;
  bool retainRunSnapshots = false;
  bool retainRunSummaries = true;
  bool retainYearlyNetWorth = false;
  PlanExecutionPrecision precision;

  // Missing keys take the defaults above; a "precision" that is not an object means real
  // precision. Throws ArgumentError for an unknown execution model, TypeError for a value of
  // the wrong kind, and what PlanExecutionPrecision::fromJson throws.
  static SimulationExecutionOptions fromJson(const Json& json);
  // All six keys.
  Json toJson() const;
};

}  // namespace kestrova::engine
