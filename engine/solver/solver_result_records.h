#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/solver/solver_constraint_result.h"
#include "engine/solver/solver_stage.h"

// The parts of a solver result. Readers are tolerant: a missing value takes its default, a
// value of the wrong kind is a TypeError.
namespace kestrova::engine {

// The two candidates that enclose the boundary.
struct SolverBracket {
  std::optional<double> lastFeasible;
  std::optional<double> firstInfeasible;

  Json toJson() const;
  static SolverBracket fromJson(const Json& json);
  bool operator==(const SolverBracket&) const = default;
};

// The evaluation at one candidate.
struct SolverEvaluationSummary {
  double candidate = 0;
  bool feasible = false;
  OrderedMap<std::string, double> metrics;
  std::vector<SolverConstraintResult> constraintResults;

  Json toJson() const;
  static SolverEvaluationSummary fromJson(const Json& json);
  bool operator==(const SolverEvaluationSummary&) const = default;
};

// One step of the search trace.
struct SolverIteration {
  // Position in the trace from 0.
  int64_t index = 0;
  double candidate = 0;
  bool feasible = false;
  SolverStage stage = SolverStage::preSolve;
  OrderedMap<std::string, double> metrics;
  std::vector<SolverConstraintResult> constraintResults;
  int64_t elapsedMs = 0;

  Json toJson() const;
  // ArgumentError "solverIteration.stage is required" or "Unknown solverIteration.stage: …".
  static SolverIteration fromJson(const Json& json);
  bool operator==(const SolverIteration&) const = default;
};

// The counters of one solve.
struct SolverDiagnostics {
  int64_t evaluations = 0;
  int64_t cacheHits = 0;
  int64_t elapsedMs = 0;
  std::optional<int64_t> baseSeed;
  bool perPathPruningApplied = false;
  int64_t executedRuns = 0;

  Json toJson() const;
  static SolverDiagnostics fromJson(const Json& json);
  bool operator==(const SolverDiagnostics&) const = default;
};

// The assumptions an answer was measured under.
struct ResolvedSolverAssumptions {
  double minSuccessRate = 0;
  OrderedMap<std::string, double> rates;
  OrderedMap<std::string, double> standardDeviations;
  // Always a JSON object.
  Json simulatorParams = Json::object();

  Json toJson() const;
  static ResolvedSolverAssumptions fromJson(const Json& json);
  bool operator==(const ResolvedSolverAssumptions&) const = default;
};

}  // namespace kestrova::engine
