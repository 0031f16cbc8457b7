#pragma once

#include <optional>
#include <string>

#include "app/shaping/solver_question.h"
#include "engine/solver/solver_result.h"

namespace kestrova::app {

// A solver candidate as the user reads it: "$4,250/month", "12.5%", "2025-02" (a month index),
// "4.75%", or the number's own text without a question.
std::string formatSolverCandidate(double candidate, std::optional<SolverQuestion> question);

// "$3,000 to $5,000 a month", "10.0% to 20.0% of income", or two candidates joined by " to ".
std::string formatSolverCandidateRange(std::optional<SolverQuestion> question, double low, double high);

// How long one search step took: "<1 ms", "999 ms", then seconds with two decimals below ten
// ("1.50 s") and one from ten ("12.3 s").
std::string formatSolverTraceDuration(int64_t elapsedMs);

// One step of the search as the trace lists it: "3. bisect: $4,250/month — passed · 12 ms".
std::string solverTraceLine(const engine::SolverIteration& step, std::optional<SolverQuestion> question);

// Why no value met the user's conditions: the range tried, each condition missed by how much,
// and whether moving the solved input helps at all. None without a trace or an evaluation.
std::optional<std::string> solverFailureDiagnosis(const engine::SolverResult& result,
                                                  std::optional<SolverQuestion> question);

}  // namespace kestrova::app
