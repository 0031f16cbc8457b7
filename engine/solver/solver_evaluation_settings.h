#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/simulation/simulation_criterion_config.h"
#include "engine/solver/solver_simulator.h"

namespace kestrova::engine {

// How every candidate of a solve is measured.
struct SolverEvaluationSettings {
  SolverSimulator simulator = SolverSimulator::infer;
  // The scenario factory's parameters; always a JSON object.
  Json simulatorParams = Json::object();
  std::optional<int64_t> runCount;
  // Must equal runCount when given: candidates at different run counts are not comparable.
  std::optional<int64_t> searchRunCount;
  std::optional<int64_t> verifyRunCount;
  std::vector<SimulationCriterionConfig> criteria;
  std::vector<double> percentiles{10.0, 25.0, 50.0, 75.0, 90.0};
  PlanExecutionPrecision precision;
  int64_t parallelism = 2;
  bool measureAchievedSuccessRate = true;
  bool enablePerPathPruning = false;

  // The simulations a stochastic candidate runs: the run count, 500 when absent.
  static constexpr int64_t defaultStochasticRunCount = 500;
  int64_t stochasticRunCount() const { return runCount.value_or(defaultStochasticRunCount); }

  // "simulator", "simulatorParams" (when not empty), "runCount" (when present), "criteria",
  // "percentiles", "precision", "parallelism", "measureAchievedSuccessRate",
  // "enablePerPathPruning". The search and verify run counts are never written.
  Json toJson() const;
};

}  // namespace kestrova::engine
