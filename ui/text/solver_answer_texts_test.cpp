/*
 * Pins the exact wording that the solver text functions produce, mostly through tables of named
 * cases compared in a loop. Small builders at the top and between the tests make results, events
 * and tested values with just the fields a case needs; the rest keep their defaults. Since whole
 * strings are compared, the cases also depend on the app formatters for money, months and
 * percentages, and a change there shows up here. The infeasible diagnosis is the exception: its
 * expected text is taken from the function that makes it, so its wording can change freely.
 */
#include "ui/text/solver_answer_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shaping/solver_display.h"

namespace kestrova::ui {
namespace {

using engine::SolverEvaluationSummary;
using engine::SolverProgressEvent;
using engine::SolverResult;
using engine::SolverSimulator;
using engine::SolverStatus;
using Q = app::SolverQuestion;

// January 2040 as a month index: 2040 x 12 + 1 - 1.
constexpr double january2040 = 24480;

// Copies the answer into answerEvaluation.candidate so that the two agree, as the texts read both.
// Passing nullopt leaves the evaluation at its defaults, which is how the cases without an answer
// are built.
SolverResult answered(std::optional<double> answer, SolverStatus status = SolverStatus::solved) {
  SolverResult result;
  result.status = status;
  result.answer = answer;
  if (answer) result.answerEvaluation.candidate = *answer;
  return result;
}

// Takes the result by value and returns the changed copy, so it can wrap answered(...) inside a
// table row. The key must be the one the return headline looks up; with another key the volatility
// clause would vanish from the text. The deviation is a fraction, 0.2 for 20%.
SolverResult withVolatility(SolverResult result, double deviation) {
  result.assumptions.standardDeviations.insertOrAssign("capitalGrowthRate", deviation);
  return result;
}

// Argument order is candidate, best passing value, first failing value. The last two are both
// optional doubles, so swapping them compiles and only changes which side counts as proven.
SolverProgressEvent progress(double candidate, std::optional<double> best, std::optional<double> failing,
                             bool provisional = false) {
  return {.candidate = candidate, .bestFeasible = best, .firstInfeasible = failing, .provisional = provisional};
}

// Zero appears in several rows because it is where the questions part ways. Zero savings gives one
// headline for both statuses, while a zero return reads "You need about 0.00%" when solved and "No
// positive expected stock return" at the bound.
TEST(SolverAnswerTextsTest, WorkedHeadlinesOfFinishedAndRunningSolves) {
  // The texts are computed while the table is built, so the finished and running headlines can
  // share one table although they come from different functions.
  const struct {
    const char* name;
    std::string actual;
    const char* expected;
  } cases[] = {
      {"no saving needed, solved", resultHeadline(answered(0.0), Q::savings),
       "No savings are required — your minimum total savings rate is 0.0%"},
      {"no saving needed at the bound", resultHeadline(answered(0.0, SolverStatus::feasibleAtBound), Q::savings),
       "No savings are required — your minimum total savings rate is 0.0%"},
      // An exact binary tie rounds away from zero: 6.25 gives 6.3, where printf gives 6.2.
      {"savings tie", resultHeadline(answered(0.0625), Q::savings),
       "Your minimum total savings rate is 6.3% of income"},
      {"spending", resultHeadline(answered(4250), Q::spending), "You can start at about $4,250/month"},
      {"retirement", resultHeadline(answered(january2040), Q::retirement), "You can retire around 2040-01"},
      {"zero return solved keeps the volatility", resultHeadline(withVolatility(answered(0.0), 0.2), Q::requiredReturn),
       "You need about 0.00% compound annual total stock return, including dividends, at 20% annual volatility"},
      {"zero return at the bound",
       resultHeadline(withVolatility(answered(0.0, SolverStatus::feasibleAtBound), 0.2), Q::requiredReturn),
       "No positive expected stock return is required under these assumptions"},
      {"return at the bound above zero",
       resultHeadline(answered(0.0475, SolverStatus::feasibleAtBound), Q::requiredReturn),
       "You need about 4.75% compound annual total stock return, including dividends"},
      {"no answer, infeasible", resultHeadline(answered(std::nullopt, SolverStatus::infeasibleEverywhere), Q::spending),
       "No value in this range meets every condition"},
      {"no answer, invalid", resultHeadline(answered(std::nullopt, SolverStatus::invalidRequest), Q::savings),
       "This question needs attention"},
      {"no answer, failed", resultHeadline(answered(std::nullopt, SolverStatus::evaluationFailed), Q::retirement),
       "The plan could not be evaluated"},
      {"no answer, budget", resultHeadline(answered(std::nullopt, SolverStatus::budgetExhausted), Q::requiredReturn),
       "The solver stopped before proving an answer"},
      {"estimate", progressHeadline(progress(0.12, std::nullopt, std::nullopt, true), Q::savings),
       "About 12.0% — checking against your conditions…"},
      {"proven spending", progressHeadline(progress(3100, 3000, std::nullopt), Q::spending), "At least $3,000/month"},
      {"proven retirement", progressHeadline(progress(january2040, january2040, std::nullopt), Q::retirement),
       "No later than 2040-01"},
      {"proven savings", progressHeadline(progress(0.1, 0.12, std::nullopt), Q::savings), "No more than 12.0%"},
      {"proven return", progressHeadline(progress(0.05, 0.05, std::nullopt), Q::requiredReturn), "No more than 5.00%"},
      // The lower value comes first whichever side passed.
      {"narrowing, failing below", progressHeadline(progress(0.11, 0.12, 0.10), Q::savings),
       "Between 10.0% and 12.0% — narrowing"},
      {"narrowing, failing above", progressHeadline(progress(3200, 3000, 3500), Q::spending),
       "Between $3,000/month and $3,500/month — narrowing"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports all failing rows; the name tells
  // which they are.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The rows follow the precedence inside the label function. The last one supplies a proven event
// and an answer of 4000 together with the failed flag, and "run failed" must still win.
TEST(SolverAnswerTextsTest, TheCircleLabelFollowsTheRunAndTheResult) {
  const std::optional<SolverProgressEvent> none;
  const std::optional<SolverResult> noResult;
  // The label prints no value and merely asks whether one is present, so candidates such as 3000
  // are reused for questions where they would make no sense as a value.
  const struct {
    const char* name;
    std::optional<SolverProgressEvent> event;
    Q question;
    std::optional<SolverResult> result;
    bool failed;
    const char* expected;
  } cases[] = {
      {"no event yet", none, Q::spending, noResult, false, "early estimate · per month"},
      {"provisional event", progress(3000, std::nullopt, std::nullopt, true), Q::retirement, noResult, false,
       "early estimate · retirement date"},
      {"checked, nothing proven", progress(3000, std::nullopt, std::nullopt), Q::savings, noResult, false,
       "checking · minimum total savings rate"},
      {"a value proven", progress(3000, 0.05, std::nullopt), Q::requiredReturn, noResult, false,
       "best proven · annual total stock return"},
      {"answer", none, Q::spending, answered(4000), false, "per month"},
      {"answer when the budget ran out", none, Q::spending, answered(4000, SolverStatus::budgetExhausted), false,
       "best proven · per month"},
      {"no feasible value", none, Q::spending, answered(std::nullopt, SolverStatus::infeasibleEverywhere), false,
       "no feasible value"},
      {"invalid request", none, Q::spending, answered(std::nullopt, SolverStatus::invalidRequest), false,
       "needs attention"},
      {"evaluation failed", none, Q::spending, answered(std::nullopt, SolverStatus::evaluationFailed), false,
       "calculation failed"},
      {"stopped unproven", none, Q::spending, answered(std::nullopt, SolverStatus::budgetExhausted), false,
       "answer not proven"},
      {"run failed beats an older answer", progress(3000, 3000, std::nullopt), Q::spending, answered(4000), true,
       "run failed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prominentAnswerLabel(c.event, c.question, c.result, c.failed), c.expected) << c.name;
  }
}

// Checks the large value, whose format differs from the headline for some questions: money keeps
// its cents but has no "/month", and a month index still reads as a year and month.
TEST(SolverAnswerTextsTest, TheCircleValueDropsTheUnitsOfTheCandidateText) {
  EXPECT_EQ(formatProminentAnswer(4250.5, Q::spending), "$4,250.50");
  EXPECT_EQ(formatProminentAnswer(january2040, Q::retirement), "2040-01");
  // 0.0625 is exact in binary, so 6.25 is a true tie and shows that rounding goes away from zero.
  EXPECT_EQ(formatProminentAnswer(0.0625, Q::savings), "6.3%");
  // One decimal here, where the candidate text of a return has two.
  EXPECT_EQ(formatProminentAnswer(0.0481, Q::requiredReturn), "4.8%");
}

// Sets the answer to 0.1 whatever the status, even for outcomes that would normally have none.
// That is harmless for these rows, because the explanation chooses its lead from the status.
SolverResult measured(SolverStatus status, SolverSimulator simulator, int64_t runs) {
  SolverResult result = answered(0.1, status);
  result.resolvedSimulator = simulator;
  result.resolvedRunCount = runs;
  return result;
}

// Covers each status and each simulator phrase at least once. The path counts 0, 1 and 2 pin the
// plural: "1 path", but "0 paths" and "2 paths".
TEST(SolverAnswerTextsTest, TheExplanationNamesTheOutcomeAndHowItWasMeasured) {
  auto weaker = measured(SolverStatus::solved, SolverSimulator::deterministic, 1);
  // Written as a literal, so the row fails if the warning constant used by resultExplanation gets
  // a different text. The warning, not the deterministic simulator, adds the closing sentence:
  // other deterministic rows have no warning and end after the path count.
  weaker.warnings = {"deterministicAnswer"};
  const struct {
    const char* name;
    SolverResult result;
    Q question;
    const char* expected;
  } cases[] = {
      {"one path, spending, weaker answer", weaker, Q::spending,
       "The automatic search found the boundary. Selected expenses keep their original growth settings. Measured using "
       "one steady-return projection across 1 path. This is the weaker, projection-backed answer; enable the "
       "success-rate condition to solve with market variability."},
      {"many random paths", measured(SolverStatus::solved, SolverSimulator::randomAnnualRate, 500), Q::retirement,
       "The automatic search found the boundary. Measured using random market simulations across 500 paths."},
      {"no paths", measured(SolverStatus::budgetExhausted, SolverSimulator::historicalBlockBootstrap, 0), Q::savings,
       "The solve stopped early and returned the best proven value plus its remaining interval. Measured using "
       "resampled historical market periods across 0 paths."},
      {"spending at the bound", measured(SolverStatus::feasibleAtBound, SolverSimulator::infer, 2), Q::spending,
       "Every tested value through the automatic safety limit passed; the true spending boundary may be higher. "
       "Selected expenses keep their original growth settings. Measured using the configured model across 2 paths."},
      {"retirement at the bound", measured(SolverStatus::feasibleAtBound, SolverSimulator::deterministic, 1),
       Q::retirement,
       "The earliest tested retirement date passed; you may be able to retire earlier. Measured using one "
       "steady-return projection across 1 path."},
      {"savings at the bound", measured(SolverStatus::feasibleAtBound, SolverSimulator::deterministic, 1), Q::savings,
       "The plan met every condition at a 0% savings rate — saving nothing at all, including what you contribute "
       "today — so no saving is required. Measured using one steady-return projection across 1 path."},
      {"return at the bound", measured(SolverStatus::feasibleAtBound, SolverSimulator::randomAnnualRate, 200),
       Q::requiredReturn,
       "The plan met every condition at the 0% total-return floor, so no positive expected stock return is "
       "required. Measured using random market simulations across 200 paths."},
      {"nothing tested to diagnose",
       measured(SolverStatus::infeasibleEverywhere, SolverSimulator::randomAnnualRate, 100), Q::retirement,
       "Even the most favorable tested value did not meet every condition. Measured using random market simulations "
       "across 100 paths."},
      {"invalid request", measured(SolverStatus::invalidRequest, SolverSimulator::deterministic, 1), Q::savings,
       "Check the selected plan, inputs, and conditions before trying again. Measured using one steady-return "
       "projection across 1 path."},
      {"evaluation failed says nothing else",
       measured(SolverStatus::evaluationFailed, SolverSimulator::deterministic, 1), Q::spending,
       "The calculation could not be completed. Please try again, or review the plan's inputs and assumptions."},
  };
  for (const auto& c : cases) EXPECT_EQ(resultExplanation(c.result, c.question), c.expected) << c.name;
}

// Complements the "nothing tested to diagnose" row above: here the result carries a failed
// condition and tested values, so the diagnosis replaces the general sentence.
TEST(SolverAnswerTextsTest, AnInfeasibleSearchLeadsWithItsDiagnosis) {
  auto result = measured(SolverStatus::infeasibleEverywhere, SolverSimulator::randomAnnualRate, 100);
  // measured() has filled in an answer, which has to go for this to be a search that found none.
  result.answer.reset();
  // The condition fails because the observed rate of 0.8 lies below the threshold of 0.9. The
  // satisfied flag is set by hand to match; nothing in this test computes it from the two numbers.
  result.answerEvaluation = {.candidate = 3000,
                             .constraintResults = {{.constraintId = "success",
                                                    .type = engine::SolverConstraintType::minSuccessRate,
                                                    .satisfied = false,
                                                    .observed = 0.8,
                                                    .threshold = 0.9}}};
  // Two tested values, the lower being the one whose evaluation is stored above.
  result.trace = {{.candidate = 3000}, {.candidate = 6000}};
  const auto diagnosis = app::solverFailureDiagnosis(result, Q::spending);
  // ASSERT stops the test here if there is no diagnosis, since the next statement dereferences it.
  ASSERT_TRUE(diagnosis.has_value());
  EXPECT_EQ(resultExplanation(result, Q::spending),
            *diagnosis +
                " Selected expenses keep their original growth settings. Measured using random market simulations "
                "across 100 paths.");
}

// Leaving out taxFailures stores no metric at all, while passing 0 stores a zero. The tax note has
// to treat both as no failures, so the cases use both forms.
SolverEvaluationSummary tested(double candidate, bool feasible, std::optional<double> taxFailures = std::nullopt) {
  SolverEvaluationSummary entry{.candidate = candidate, .feasible = feasible};
  if (taxFailures) entry.metrics.insertOrAssign("fundingFailureCount.taxPayment", *taxFailures);
  return entry;
}

// The answer is fixed at 4000, so in the cases below 3500 lies under it and 4400, 4500 and 5000
// lie above.
SolverResult spendingAnswer(std::optional<double> taxFailuresAtAnswer, std::vector<SolverEvaluationSummary> nearby) {
  SolverResult result = answered(4000);
  // Replaces the evaluation that answered() prepared; the candidate is therefore given again to
  // keep it equal to the answer.
  result.answerEvaluation = tested(4000, true, taxFailuresAtAnswer);
  result.neighbourhood = std::move(nearby);
  return result;
}

// The fixed start and end of the note are factored out, so a row spells out just the count, the
// noun and the place. Expecting nullopt means that no note is shown at all.
TEST(SolverAnswerTextsTest, TheTaxCashNoteNamesWhereTaxPaymentsFailed) {
  const std::string lead = "Accessible cash for year-end taxes helped set this boundary: ";
  const std::string tail =
      " could not fund a tax payment. Scheduled investments may have used cash that would otherwise have remained "
      "available for taxes.";
  // The first row has failures in both places, 2.5 at the answer and 7 above, and expects the
  // answer to win with 3 after rounding. In the "paid its taxes" row 4500 fails without tax
  // failures, and the 2 recorded at 5000 must not be used instead.
  const struct {
    const char* name;
    SolverResult result;
    Q question;
    std::optional<std::string> expected;
  } cases[] = {
      {"at the answer, rounded", spendingAnswer(2.5, {tested(4500, false, 7)}), Q::spending,
       lead + "3 simulated paths at the answer" + tail},
      // The lowest failing value above the answer counts, whatever the order of the list.
      {"one path above",
       spendingAnswer(std::nullopt,
                      {tested(5000, false, 9), tested(3500, false, 4), tested(4400, true, 6), tested(4500, false, 1)}),
       Q::spending, lead + "1 simulated path at the first higher tested spending value" + tail},
      {"three paths above", spendingAnswer(0, {tested(4500, false, 3)}), Q::spending,
       lead + "3 simulated paths at the first higher tested spending value" + tail},
      {"no failing value above", spendingAnswer(0, {tested(3500, false, 4), tested(4500, true, 2)}), Q::spending,
       std::nullopt},
      {"the first failing value above paid its taxes", spendingAnswer(0, {tested(4500, false), tested(5000, false, 2)}),
       Q::spending, std::nullopt},
      {"another question", spendingAnswer(2, {}), Q::retirement, std::nullopt},
      {"no answer", answered(std::nullopt, SolverStatus::infeasibleEverywhere), Q::spending, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(spendingTaxLiquidityExplanation(c.result, c.question), c.expected) << c.name;
}

// Builds one result up step by step, so the order of the statements matters: the later
// expectations rely on the neighbours added and the answer removed before them.
TEST(SolverAnswerTextsTest, NearbyValuesSayWhatTheyCompareAndMarkTheAnswer) {
  auto result = answered(0.0);
  result.assumptions.minSuccessRate = 0.9;
  // The gap to the answer of 0.0 is exactly the tolerance, and the strict comparison must reject
  // it, so no highlight sentence is expected yet.
  result.neighbourhood = {tested(0.0 + 1e-9, true)};
  EXPECT_EQ(sensitivityExplanation(result, Q::spending),
            "Each value compares monthly spending with the plan’s simulated success rate. Your required success rate "
            "is 90.0%.");
  // Half the tolerance counts as the answer. The first entry stays in the list, which shows that
  // one match is enough.
  result.neighbourhood.push_back(tested(0.5e-9, true));
  EXPECT_EQ(sensitivityExplanation(result, Q::retirement),
            "Each value compares a retirement date with the plan’s simulated success rate. Your required success rate "
            "is 90.0%. The solver answer is highlighted.");
  // Both entries remain, but without an answer there is nothing to highlight and the sentence
  // disappears again.
  result.answer.reset();
  EXPECT_EQ(sensitivityExplanation(result, Q::savings),
            "Each value compares a total savings rate—not an additional rate—with the plan’s simulated success rate. "
            "Your required success rate is 90.0%.");
  // Another exact tie, 6.25, this time through the required success rate instead of a candidate.
  result.assumptions.minSuccessRate = 0.0625;
  EXPECT_EQ(sensitivityExplanation(result, Q::requiredReturn),
            "Each value compares compound annual total stock return, including dividends, with the plan’s simulated "
            "success rate. Your required success rate is 6.3%.");

  // The same limits tested directly on the comparison, including the case where a candidate of 0.0
  // must not match a missing answer.
  EXPECT_TRUE(sameSolverCandidate(4000, 4000));
  EXPECT_TRUE(sameSolverCandidate(0.5e-9, 0.0));
  EXPECT_FALSE(sameSolverCandidate(1e-9, 0.0));
  EXPECT_FALSE(sameSolverCandidate(0.0, std::nullopt));
}

// Two parts of the chip vary: the return question adds "total stock return" after the value, and
// the success rate is appended when the metric is stored. The entries from tested() alone have no
// such metric, so their chips end earlier.
TEST(SolverAnswerTextsTest, ChipsReadTheCandidateAndItsSuccessRate) {
  auto withRate = [](double candidate, double rate) {
    auto entry = tested(candidate, true);
    entry.metrics.insertOrAssign("successRate", rate);
    return entry;
  };
  // One month after the index for January 2040 must read as February, which confirms that the
  // index counts months from zero within a year.
  EXPECT_EQ(sensitivityLabel(withRate(january2040 + 1, 0.906), Q::retirement), "2040-02 · 90.6% success");
  // The same number serves as candidate and success rate, so both parts must round the tie alike.
  EXPECT_EQ(sensitivityLabel(withRate(0.0625, 0.0625), Q::savings), "6.3% · 6.3% success");
  EXPECT_EQ(sensitivityLabel(withRate(0.0475, 0.9), Q::requiredReturn), "4.75% total stock return · 90.0% success");
  EXPECT_EQ(sensitivityLabel(tested(4000, false), Q::spending), "$4,000/month");
  EXPECT_EQ(sensitivityLabel(tested(0.05, false), Q::requiredReturn), "5.00% total stock return");
}

// Starts with the growth rate alone, adds the dividend yield, then removes the answer. The full
// sentence may appear only in the middle step, when all three are present.
TEST(SolverAnswerTextsTest, TheReturnBreakdownNeedsTheAnswerAndBothRates) {
  auto result = answered(0.0625, SolverStatus::solved);
  result.assumptions.rates.insertOrAssign("capitalGrowthRate", 0.0375);
  EXPECT_EQ(totalReturnBreakdown(result), "The total stock return includes the plan’s dividend yield.");
  result.assumptions.rates.insertOrAssign("dividendYield", 0.025);
  // 0.0625 is the plain sum of 0.0375 and 0.025, but the function does not add them; it prints the
  // three values as given, rounded to 6.3, 3.8 and 2.5.
  EXPECT_EQ(totalReturnBreakdown(result),
            "6.3% total stock CAGR combines 3.8% price CAGR and 2.5% dividend yield with quarterly reinvestment.");
  result.answer.reset();
  EXPECT_EQ(totalReturnBreakdown(result), "The total stock return includes the plan’s dividend yield.");
}

}  // namespace
}  // namespace kestrova::ui
