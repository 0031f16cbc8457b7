/*
 * Builds the text of a candidate's failure and keeps its parts readable on their own.
 */
#include "engine/solver/solver_candidate_evaluator.h"

#include "engine/base/numbers.h"

namespace kestrova::engine {

// The base is initialised before the members, so it reads message before message_ moves from it.
SolverCandidateEvaluationException::SolverCandidateEvaluationException(double candidate, SolverStage stage,
                                                                       std::string message)
    : std::runtime_error("Solver candidate " + doubleText(candidate) + " failed during " +
                         std::string(jsonName(stage)) + ": " + message),
      candidate_(candidate),
      stage_(stage),
      message_(std::move(message)) {}

}  // namespace kestrova::engine
