#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/solver/solver_constraint_result.h"
#include "engine/solver/solver_simulator.h"
#include "engine/solver/solver_stage.h"

namespace kestrova::engine {

// The judgement of one candidate.
struct SolverCandidateOutcome {
  bool feasible = false;
  OrderedMap<std::string, double> metrics;
  std::vector<SolverConstraintResult> constraintResults;
  int64_t elapsedMs = 0;
};

// A candidate that could not be evaluated. what() is "Solver candidate <candidate> failed
// during <stage>: <message>".
class SolverCandidateEvaluationException : public std::runtime_error {
 public:
  SolverCandidateEvaluationException(double candidate, SolverStage stage, std::string message);

  double candidate() const { return candidate_; }
  SolverStage stage() const { return stage_; }
  const std::string& message() const { return message_; }

 private:
  double candidate_;
  SolverStage stage_;
  std::string message_;
};

// What a search sees of candidate evaluation.
class SolverCandidateEvaluator {
 public:
  virtual ~SolverCandidateEvaluator() = default;

  // The preSolve stage is always one deterministic projection. Throws
  // SolverCandidateEvaluationException for a candidate whose simulation reported errors.
  virtual SolverCandidateOutcome evaluate(double candidate, SolverStage stage) = 0;
  // Never infer.
  virtual SolverSimulator simulator() const = 0;
};

}  // namespace kestrova::engine
