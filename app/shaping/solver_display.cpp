/*
 * Turns solver output into the text a user reads: candidates in the unit of their question, trace
 * lines with durations, and an explanation of a search that met no goal. The explanation takes the
 * tried range from the trace and the missed conditions from the answer's evaluation, then goes
 * back to the trace to see whether moving the input changed the first missed condition. Rates come
 * in as fractions and become percentages only in the text. The helpers return sentence pieces or
 * none, and solverFailureDiagnosis supplies the joining words and spaces.
 */
#include "app/shaping/solver_display.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/shaping/formatting.h"
#include "engine/base/numbers.h"
#include "engine/state/date_anchor.h"

namespace kestrova::app {

using engine::SolverConstraintResult;
using engine::SolverConstraintType;

namespace {

// None means the metric was not recorded, which callers must keep apart from a recorded rate of 0.
std::optional<double> criterionPassRate(const engine::OrderedMap<std::string, double>& metrics,
                                        const std::string& name) {
  const double* rate = metrics.find("criterionPassRate." + name);
  return rate != nullptr ? std::optional(*rate) : std::nullopt;
}

std::string leverName(std::optional<SolverQuestion> question) {
  if (!question) return "this input";
  switch (*question) {
    case SolverQuestion::spending: return "spending";
    case SolverQuestion::savings: return "the savings rate";
    case SolverQuestion::retirement: return "the retirement date";
    case SolverQuestion::requiredReturn: return "the expected return";
  }
  return "this input";
}

// The clause starts in lower case and has no full stop, since the caller joins several with ", and
// ". The unit of `observed` depends on the type: a success rate of 0.82 against 0.9 is 8.0 points
// short, while a net worth is an amount of money.
std::string shortfallClause(const SolverConstraintResult& missed,
                            const engine::OrderedMap<std::string, double>& metrics) {
  switch (missed.type) {
    case SolverConstraintType::minSuccessRate:
      return "the success rate reached only " + formatPercent(missed.observed) + " — " +
             engine::fixedText((missed.threshold - missed.observed) * 100, 1) + " points short of your " +
             formatPercent(missed.threshold) + " bar";
    case SolverConstraintType::minTerminalNetWorth:
      return "ending net worth came to " + formatCurrencyCompact(missed.observed) + " — " +
             formatCurrencyCompact(missed.threshold - missed.observed) + " short of your " +
             formatCurrencyCompact(missed.threshold) + " floor";
    case SolverConstraintType::projectionNeverDepletes:
      // This condition can also be missed by a projection that lasted, and only a survival rate of
      // 1 tells the two apart. An unrecorded rate counts as 0 and reads as running out of money.
      return criterionPassRate(metrics, "survival").value_or(0) >= 1
                 ? "the projection lasted but ended below your minimum ending net worth"
                 : "the projection ran out of money";
  }
  return "";
}

std::optional<std::string> terminalFloorClause(const engine::OrderedMap<std::string, double>& metrics) {
  const auto rate = criterionPassRate(metrics, "terminal-net-worth");
  // Nothing to add when the rate is unknown or every future passed. A rate of 0.25 gives "75.0%",
  // the share that failed.
  if (!rate || *rate >= 1) return std::nullopt;
  return formatPercent(1 - *rate) + " of the futures tested there ended below your minimum ending net worth.";
}

std::string observedText(SolverConstraintType type, double observed) {
  switch (type) {
    case SolverConstraintType::projectionNeverDepletes: return observed >= 1 ? "still lasting" : "still running out";
    case SolverConstraintType::minTerminalNetWorth: return formatCurrencyCompact(observed);
    case SolverConstraintType::minSuccessRate: return formatPercent(observed);
  }
  return "";
}

// How far the observed value may move and still count as no response.
double flatnessLimit(const SolverConstraintResult& missed) {
  // One percentage point for a success rate. For a condition observed as 0 or 1 it means that only
  // equal values are flat.
  if (missed.type != SolverConstraintType::minTerminalNetWorth) return 0.01;
  // One percent of the floor, so a floor of $500,000 allows $5,000 of movement. With a floor of 0
  // the observed value sets the scale, as the limit would otherwise be 0 and the smallest change
  // would count as a response. The absolute value keeps the limit from going negative.
  return 0.01 * std::fabs(missed.threshold != 0 ? missed.threshold : missed.observed);
}

// Compares the missed condition at the best candidate with the same condition at the far end of
// the tried range, and says whether the input moves it. `low` and `high` must be candidates from
// the trace.
std::optional<std::string> sensitivityClause(const engine::SolverResult& result, const SolverConstraintResult& missed,
                                             std::optional<SolverQuestion> question, double low, double high) {
  if (low == high) return std::nullopt;
  const double best = result.answerEvaluation.candidate;
  // The end farther from the best candidate shows the widest effect: a best of 3,000 in 3,000 to
  // 5,000 picks 5,000. At equal distance the low end is used.
  const double otherEnd = std::fabs(best - low) >= std::fabs(best - high) ? low : high;
  if (otherEnd == best) return std::nullopt;
  std::optional<double> otherObserved;
  for (const auto& iteration : result.trace) {
    // Exact comparison of doubles works because the ends are copies of trace candidates. If a
    // candidate was tried more than once, the last observation is kept.
    if (iteration.candidate != otherEnd) continue;
    for (const auto& constraint : iteration.constraintResults) {
      if (constraint.constraintId == missed.constraintId) otherObserved = constraint.observed;
    }
  }
  // The step at the far end may not have recorded this condition.
  if (!otherObserved) return std::nullopt;
  const bool flat = std::fabs(*otherObserved - missed.observed) <= flatnessLimit(missed);
  const std::string lever = leverName(question);
  // "It did so" points back to the clause for this condition, so the sentence fits only when both
  // ends came out alike. A change from running out to lasting gets no sentence.
  if (missed.type == SolverConstraintType::projectionNeverDepletes) {
    if (!flat) return std::nullopt;
    return "It did so at every value tried, so " + lever + " alone will not close the gap.";
  }
  return "At the other end of the range, " + formatSolverCandidate(otherEnd, question) + ", it was " +
         observedText(missed.type, *otherObserved) +
         (flat ? " — barely a change, so " + lever + " alone will not close the gap."
               : " — so it does respond to " + lever + ", just not enough to clear the bar.");
}

}  // namespace

std::string formatSolverTraceDuration(int64_t elapsedMs) {
  if (elapsedMs <= 0) return "<1 ms";
  if (elapsedMs < 1000) return std::to_string(elapsedMs) + " ms";
  const double seconds = static_cast<double>(elapsedMs) / 1000.0;
  // The number of decimals is chosen before rounding, so 9,999 ms reads "10.00 s" and 10,000 ms
  // reads "10.0 s".
  return engine::fixedText(seconds, seconds < 10 ? 2 : 1) + " s";
}

std::string solverTraceLine(const engine::SolverIteration& step, std::optional<SolverQuestion> question) {
  // Steps are indexed from 0 and listed from 1.
  return std::to_string(step.index + 1) + ". " + std::string(jsonName(step.stage)) + ": " +
         formatSolverCandidate(step.candidate, question) + " — " + (step.feasible ? "passed" : "did not pass") + " · " +
         formatSolverTraceDuration(step.elapsedMs);
}

std::string formatSolverCandidate(double candidate, std::optional<SolverQuestion> question) {
  // Without a question the unit is unknown, so the bare number is shown.
  if (!question) return engine::doubleText(candidate);
  switch (*question) {
    case SolverQuestion::spending: return formatCurrency(candidate) + "/month";
    case SolverQuestion::savings: return formatPercent(candidate);
    case SolverQuestion::retirement: {
      // The candidate is a month index, year x 12 + month - 1, held as a double, so it is rounded
      // to a whole month first: 24301 becomes 2025-02.
      const engine::DateTime month = engine::calendarMonthStart(engine::roundToInt64(candidate));
      return fmt::format("{}-{:02}", month.year(), month.month());
    }
    case SolverQuestion::requiredReturn: return engine::fixedText(candidate * 100, 2) + "%";
  }
  return engine::doubleText(candidate);
}

std::string formatSolverCandidateRange(std::optional<SolverQuestion> question, double low, double high) {
  // Here and for savings the unit is written once, after the second value. The other questions
  // repeat the full candidate text on both sides.
  if (question == SolverQuestion::spending) return formatCurrency(low) + " to " + formatCurrency(high) + " a month";
  if (question == SolverQuestion::savings) {
    return engine::fixedText(low * 100, 1) + "% to " + engine::fixedText(high * 100, 1) + "% of income";
  }
  return formatSolverCandidate(low, question) + " to " + formatSolverCandidate(high, question);
}

std::optional<std::string> solverFailureDiagnosis(const engine::SolverResult& result,
                                                  std::optional<SolverQuestion> question) {
  const auto& evaluation = result.answerEvaluation;
  // Either metrics or constraint results are enough to go on. The check for an empty trace also
  // protects the dereferences of `low` and `high` below.
  if (result.trace.empty() || (evaluation.metrics.empty() && evaluation.constraintResults.empty())) {
    return std::nullopt;
  }
  std::vector<double> candidates;
  for (const auto& iteration : result.trace) candidates.push_back(iteration.candidate);
  // Both are iterators into `candidates`, which must stay unchanged until their last use at the
  // end.
  const auto [low, high] = std::minmax_element(candidates.begin(), candidates.end());
  const std::string lead = *low != *high ? "Across the " + formatSolverCandidateRange(question, *low, *high) +
                                               " range tried, the best result came at " +
                                               formatSolverCandidate(evaluation.candidate, question)
                                         : "Only one value was tested, " + formatSolverCandidate(*low, question);
  std::vector<SolverConstraintResult> missed;
  std::copy_if(evaluation.constraintResults.begin(), evaluation.constraintResults.end(), std::back_inserter(missed),
               [](const auto& constraint) { return !constraint.satisfied; });
  // Also reached when the evaluation has metrics but no constraint results. Past this point
  // `missed` has a first element, which the sensitivity check relies on.
  if (missed.empty()) return lead + ", and no candidate cleared every condition.";

  std::string text = lead + ": ";
  for (size_t i = 0; i < missed.size(); ++i) {
    text += (i == 0 ? "" : ", and ") + shortfallClause(missed[i], evaluation.metrics);
  }
  text += ".";
  if (const auto floor = terminalFloorClause(evaluation.metrics)) text += " " + *floor;
  // Only the first missed condition is examined, so the order of the constraint results decides
  // which one the closing sentence is about.
  if (const auto sensitivity = sensitivityClause(result, missed.front(), question, *low, *high)) {
    text += " " + *sensitivity;
  }
  return text;
}

}  // namespace kestrova::app
