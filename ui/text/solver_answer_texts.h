#pragma once

#include <optional>
#include <string>

#include "app/shaping/solver_question.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_result.h"

// What the Find Answers card says about a solve, while it runs and once it has ended. Pure:
// each function words the values it is given and never fails on them. Percentages with one
// decimal round exact ties away from zero.
namespace kestrova::ui {

// The headline of a finished solve: the answer in words, or why there is none.
std::string resultHeadline(const engine::SolverResult& result, app::SolverQuestion question);

// The headline while a solve runs: an estimate, a proven bound, or the interval it narrows.
std::string progressHeadline(const engine::SolverProgressEvent& event, app::SolverQuestion question);

// The short label under the value in the answer circle. `failed` is a run that ended in an
// error; the result and the event are the latest the session holds.
std::string prominentAnswerLabel(const std::optional<engine::SolverProgressEvent>& event, app::SolverQuestion question,
                                 const std::optional<engine::SolverResult>& result, bool failed);

// The large value in the answer circle: money without "/month", a year-month, or a percentage.
std::string formatProminentAnswer(double value, app::SolverQuestion question);

// The paragraph under the headline of a finished solve: how it ended and how it was measured.
std::string resultExplanation(const engine::SolverResult& result, app::SolverQuestion question);

// For a spending answer whose boundary was set by paths that could not pay a year-end tax bill,
// at the answer or at the first failing higher value; none otherwise.
std::optional<std::string> spendingTaxLiquidityExplanation(const engine::SolverResult& result,
                                                           app::SolverQuestion question);

// The lead of the nearby values: what they compare, the required success rate and whether the
// answer is among them.
std::string sensitivityExplanation(const engine::SolverResult& result, app::SolverQuestion question);

// The chip of one nearby value, with its success rate when it has one.
std::string sensitivityLabel(const engine::SolverEvaluationSummary& entry, app::SolverQuestion question);

// A tested candidate is the answer when they differ by less than 1e-9; never without an answer.
bool sameSolverCandidate(double candidate, std::optional<double> answer);

// How a required total stock return splits into price growth and dividend yield.
std::string totalReturnBreakdown(const engine::SolverResult& result);

}  // namespace kestrova::ui
