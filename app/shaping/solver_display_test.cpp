/*
 * Pins the exact text for solver candidates, ranges, trace lines and failure explanations. Three
 * builders nest to make a search: a constraint result goes into a tried step, and the steps with
 * the best evaluation go into a solver result. The large table then runs one explanation per row,
 * each row taking a different path through the sentence building, and the inputs that give no
 * explanation follow it.
 */
#include "app/shaping/solver_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::app {
namespace {

using engine::SolverConstraintResult;
using engine::SolverConstraintType;
using engine::SolverIteration;
using engine::SolverResult;
using Q = SolverQuestion;

TEST(SolverDisplayTest, CandidatesAndRangesReadAsTheirQuestion) {
  // Whole dollars drop the cents while 4250.5 shows two digits of them. The row without a question
  // keeps the plain number.
  const struct {
    double candidate;
    std::optional<SolverQuestion> question;
    const char* expected;
  } candidates[] = {
      {4250, Q::spending, "$4,250/month"},  {4250.5, Q::spending, "$4,250.50/month"},
      {0.125, Q::savings, "12.5%"},         {24301, Q::retirement, "2025-02"},  // 2025 x 12 + 2 - 1
      {0.0475, Q::requiredReturn, "4.75%"}, {4250, std::nullopt, "4250.0"},
  };
  for (const auto& c : candidates) EXPECT_EQ(formatSolverCandidate(c.candidate, c.question), c.expected);

  EXPECT_EQ(formatSolverCandidateRange(Q::spending, 3000, 5000), "$3,000 to $5,000 a month");
  EXPECT_EQ(formatSolverCandidateRange(Q::savings, 0.1, 0.2), "10.0% to 20.0% of income");
  // 24360 is 2030 x 12 exactly, so it must read as January and not as a month 0.
  EXPECT_EQ(formatSolverCandidateRange(Q::retirement, 24301, 24360), "2025-02 to 2030-01");
  EXPECT_EQ(formatSolverCandidateRange(Q::requiredReturn, 0.04, 0.0475), "4.00% to 4.75%");
  EXPECT_EQ(parseSolverQuestion("requiredReturn"), Q::requiredReturn);
}

SolverConstraintResult constraint(const std::string& id, SolverConstraintType type, bool satisfied, double observed,
                                  double threshold) {
  return {.constraintId = id, .type = type, .satisfied = satisfied, .observed = observed, .threshold = threshold};
}

// Sets just what the diagnosis reads from a trace step; index, stage and outcome keep their
// defaults.
SolverIteration tried(double candidate, std::vector<SolverConstraintResult> results) {
  return {.candidate = candidate, .constraintResults = std::move(results)};
}

// The evaluation at the best candidate is passed apart from the trace because the diagnosis uses
// both: missed conditions come from the evaluation, the far end of the range from the trace. The
// question is not stored here, so the builder serves every question.
SolverResult spendingSearch(std::vector<SolverIteration> trace, double best, std::vector<SolverConstraintResult> atBest,
                            engine::OrderedMap<std::string, double> metrics = {}) {
  SolverResult result;
  result.trace = std::move(trace);
  result.answerEvaluation.candidate = best;
  result.answerEvaluation.constraintResults = std::move(atBest);
  result.answerEvaluation.metrics = std::move(metrics);
  return result;
}

TEST(SolverDisplayTest, TheDiagnosisSaysWhatWasMissedAndWhetherTheInputHelps) {
  // `satisfied` is passed in and not worked out from the 0.9 threshold, so a row that meets the
  // bar has to say so.
  const auto success = [](double observed, bool satisfied = false) {
    return constraint("success", SolverConstraintType::minSuccessRate, satisfied, observed, 0.9);
  };
  // Always unsatisfied, even when observed as 1: that is the projection that lasts and still
  // misses the minimum ending net worth.
  const auto neverDepletes = [](double observed) {
    return constraint("depletion", SolverConstraintType::projectionNeverDepletes, false, observed, 1);
  };
  // A floor of 500,000 makes a movement of up to 5,000 count as flat.
  const auto floor = [](double observed) {
    return constraint("floor", SolverConstraintType::minTerminalNetWorth, false, observed, 500'000);
  };
  // In the first row the success rate goes from 0.82 at the best value to 0.6 at the far end, well
  // over the 0.01 limit, so the input is said to respond. In the second the net worth moves by
  // 3,000, inside the 5,000 limit, so it is called barely a change, and the pass rate of 0.25 adds
  // the 75.0% sentence before it.
  const struct {
    const char* label;
    SolverResult result;
    std::optional<SolverQuestion> question;
    std::string expected;
  } cases[] = {
      {"a success rate that responds, but not enough",
       spendingSearch({tried(5000, {success(0.6)}), tried(4000, {success(0.7)}), tried(3000, {success(0.82)})}, 3000,
                      {success(0.82)}),
       Q::spending,
       "Across the $3,000 to $5,000 a month range tried, the best result came at $3,000/month: the success rate "
       "reached only 82.0% — 8.0 points short of your 90.0% bar. At the other end of the range, $5,000/month, it was "
       "60.0% — so it does respond to spending, just not enough to clear the bar."},
      {"a floor that barely moves, with the terminal pass rate",
       spendingSearch({tried(0.1, {floor(400'000)}), tried(0.3, {floor(403'000)})}, 0.3, {floor(403'000)},
                      {{"criterionPassRate.terminal-net-worth", 0.25}}),
       Q::savings,
       "Across the 10.0% to 30.0% of income range tried, the best result came at 30.0%: ending net worth came to "
       "$403K — $97K short of your $500K floor. 75.0% of the futures tested there ended below your minimum ending net "
       "worth. At the other end of the range, 10.0%, it was $400K — barely a change, so the savings rate alone will "
       "not close the gap."},
      {"one value tried, two conditions missed",
       spendingSearch({tried(4000, {success(0.5), neverDepletes(0)})}, 4000, {success(0.5), neverDepletes(0)}),
       Q::spending,
       "Only one value was tested, $4,000/month: the success rate reached only 50.0% — 40.0 points short of your 90.0% "
       "bar, and the projection ran out of money."},
      {"a projection that lasts at every value",
       spendingSearch({tried(0.05, {neverDepletes(1)}), tried(0.09, {neverDepletes(1)})}, 0.05, {neverDepletes(1)},
                      {{"criterionPassRate.survival", 1}}),
       Q::requiredReturn,
       "Across the 5.00% to 9.00% range tried, the best result came at 5.00%: the projection lasted but ended below "
       "your minimum ending net worth. It did so at every value tried, so the expected return alone will not close "
       "the gap."},
      {"a projection that runs out, then lasts: no sensitivity sentence",
       spendingSearch({tried(3000, {neverDepletes(1)}), tried(5000, {neverDepletes(0)})}, 5000, {neverDepletes(0)}),
       std::nullopt,
       "Across the 3000.0 to 5000.0 range tried, the best result came at 5000.0: the projection ran out of money."},
      {"nothing missed",
       spendingSearch({tried(3000, {success(0.95, true)}), tried(5000, {success(0.91, true)})}, 3000,
                      {success(0.95, true)}),
       Q::spending,
       "Across the $3,000 to $5,000 a month range tried, the best result came at $3,000/month, and no candidate "
       "cleared every condition."},
  };
  // The later rows cover the gaps. One tried value leaves no other end to compare, so two joined
  // conditions close the text. Lasting at both ends is flat and gives the "It did so" sentence,
  // while 0 at one end and 1 at the other gives none. With every condition satisfied there is no
  // shortfall to describe.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(solverFailureDiagnosis(c.result, c.question), c.expected);
  }

  // Without a trace there is no range to report, even though a condition was missed.
  EXPECT_EQ(solverFailureDiagnosis(spendingSearch({}, 3000, {success(0.5)}), Q::spending), std::nullopt);
  // Here a step exists, but the evaluation has neither metrics nor constraint results.
  EXPECT_EQ(solverFailureDiagnosis(spendingSearch({tried(3000, {})}, 3000, {}), Q::spending), std::nullopt);
}

TEST(SolverTraceTest, EachStepReadsItsStageCandidateOutcomeAndDuration) {
  // The pairs sit on the edges where the format changes: 0 and below, 999 to 1000 ms, and 9999 to
  // 10000 ms, where the second decimal goes.
  const std::pair<int64_t, const char*> durations[] = {
      {0, "<1 ms"},     {-3, "<1 ms"},     {1, "1 ms"},       {999, "999 ms"},   {1000, "1.00 s"},
      {1500, "1.50 s"}, {9999, "10.00 s"}, {10000, "10.0 s"}, {12333, "12.3 s"},
  };
  for (const auto& [ms, text] : durations) EXPECT_EQ(formatSolverTraceDuration(ms), text) << ms;
  const engine::SolverIteration passed{
      .index = 2, .candidate = 4250, .feasible = true, .stage = engine::SolverStage::bisect, .elapsedMs = 12};
  EXPECT_EQ(solverTraceLine(passed, SolverQuestion::spending), "3. bisect: $4,250/month — passed · 12 ms");
  // The first step, index 0, is listed as 1, and a duration of 0 still prints as "<1 ms".
  const engine::SolverIteration failed{
      .index = 0, .candidate = 0.125, .feasible = false, .stage = engine::SolverStage::preSolve, .elapsedMs = 0};
  EXPECT_EQ(solverTraceLine(failed, SolverQuestion::savings), "1. preSolve: 12.5% — did not pass · <1 ms");
}

}  // namespace
}  // namespace kestrova::app
