// Whole solves on a small plan with the real simulation engine: single projections, and small
// random-market simulations where a distribution is needed.

#include "engine/api/plan_solver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

#include "engine/api/finance_engine_api.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/solver/monthly_spending_variable.h"
#include "engine/solver/retirement_date_variable.h"
#include "engine/state/date_anchor.h"
#include "source_paths.h"

namespace kestrova::engine {
namespace {

using testing::investedHousehold;
using testing::planOf;
using testing::stateOf;

// Plan sections with one monthly expense row, stated per year: 24000 means 2000 a month. Its id
// "living" is the row the spending questions below vary.
Json livingExpense(double annualAmount) {
  return {{"expenses",
           {{{"id", "living"},
             {"name", "Living"},
             {"type", "livingExpense"},
             {"annualAmount", annualAmount},
             {"frequency", "monthly"},
             {"inflationAdjusted", true}}}}};
}

// Asks for the highest monthly spending that meets one constraint. The fixed seed makes the
// simulated tests repeat exactly.
SolverRequest spendingQuestion(SolverDomain domain, SolverSimulator simulator, SolverConstraint constraint) {
  SolverRequest request;
  request.objective = SolverObjective::maxFeasible;
  request.variable = std::make_shared<MonthlySpendingVariable>(std::vector<std::string>{"living"}, std::move(domain));
  request.constraints = {std::move(constraint)};
  request.evaluation.simulator = simulator;
  request.evaluation.criteria = {SimulationCriterionConfig{"funds", SimulationCriterionType::neverOutOfFunds, {}}};
  request.options.baseSeed = 11;
  return request;
}

// Each candidate costs a single projection, which makes exact checks of the trace and the boundary
// cheap.
SolverRequest deterministicSpending(SolverDomain domain) {
  return spendingQuestion(std::move(domain), SolverSimulator::deterministic, ProjectionNeverDepletes{"lasts"});
}

// Gives the three assumptions random yearly values. Only the bond figures can be changed, for the
// test that needs returns no bond can have.
Json randomMarkets(double bondMean = 0.04, double bondDeviation = 0.06) {
  const auto random = [](double mean, double stdDev) {
    return Json{{"type", "random"}, {"params", {{"mean", mean}, {"stdDev", stdDev}}}};
  };
  return {{"assumptions",
           {{"capitalGrowthRate", random(0.06, 0.16)},
            {"bondYield", random(bondMean, bondDeviation)},
            {"inflation", random(0.03, 0.01)}}}};
}

// Shows that the entries were renumbered when several passes, or the projections before them, were
// joined into one trace.
void expectGapFreeTrace(const SolverResult& result) {
  for (size_t i = 0; i < result.trace.size(); ++i) EXPECT_EQ(result.trace[i].index, static_cast<int64_t>(i));
}

// Solves with the real engine on one invested household from January 2030. A test may replace
// plan_ before it solves.
class PlanSolverTest : public ::testing::Test {
 protected:
  // Passes no household, so tests that need one call solver_ directly.
  SolverResult solve(const SolverRequest& request, const SolverCancellationToken* token = nullptr,
                     const SolverProgressCallback& onProgress = {}) const {
    return solver_.solve(request, plan_, state_, std::nullopt, token, onProgress);
  }

  // Whether the plan with this monthly spending keeps money to its end.
  bool lastsWith(double monthlySpending) const {
    // An independent check: it applies the amount to the plan and projects it outside the solver,
    // so a wrong boundary cannot confirm itself. The domain here only lets the variable be built;
    // the amounts passed lie far above its 0 to 1.
    const SolverMutationContext context{plan_, SolverSimulator::deterministic, std::nullopt, std::nullopt};
    const auto plan =
        MonthlySpendingVariable({"living"}, SolverDomain{0, 1, 1, ""}).apply(context, monthlySpending).plan;
    return FinanceEngineApi::runPlan(*plan, state_, std::string(KESTROVA_RULE_PACKS), std::nullopt).status ==
           PlanProjectionStatus::completed;
  }

  // Given tax rule packs but no historical data folder, which is why the tests use only
  // deterministic and random-rate simulators.
  PlanSolver solver_{std::string(KESTROVA_RULE_PACKS)};
  FinancialPlanPtr plan_ = std::make_shared<const FinancialPlan>(planOf(2030, 2041, livingExpense(24000)));
  CurrentFinancialState state_ = stateOf(investedHousehold, DateTime::utc(2030, 1, 1));
};

TEST_F(PlanSolverTest, ASpendingQuestionEndsBetweenAdjacentCandidatesThatStraddleTheBoundary) {
  const SolverResult result = solve(deterministicSpending({0, 5000, 50, "$/month"}));

  ASSERT_EQ(result.status, SolverStatus::solved) << result.toJson().dump();
  ASSERT_TRUE(result.bracket.lastFeasible && result.bracket.firstInfeasible);
  // The bracket must be as narrow as the grid allows: one step of 50 between the last amount that
  // works and the first that does not.
  EXPECT_DOUBLE_EQ(*result.bracket.firstInfeasible - *result.bracket.lastFeasible, 50);
  EXPECT_EQ(result.answer, result.bracket.lastFeasible);
  // The bracket is the true boundary: a projection lasts at the answer and not one step above.
  EXPECT_TRUE(lastsWith(*result.answer));
  EXPECT_FALSE(lastsWith(*result.bracket.firstInfeasible));

  // The grid from 0 to 5000 in steps of 50 has 101 points, so trying them one after another would
  // break this limit. Halving 100 steps down to one takes about seven evaluations.
  EXPECT_LE(result.diagnostics.evaluations, 24);
  // With one projection per candidate, each trace entry stands for exactly one run, and nothing
  // ran unseen.
  EXPECT_EQ(result.diagnostics.executedRuns, static_cast<int64_t>(result.trace.size()));
  expectGapFreeTrace(result);
  EXPECT_EQ(result.answerEvaluation.candidate, *result.answer);
  EXPECT_EQ(result.resolvedSimulator, SolverSimulator::deterministic);
  EXPECT_EQ(result.resolvedRunCount, 1);
  EXPECT_EQ(result.answerGuarantee, SolverAnswerGuarantee::boundaryUnderMonotonicModel);
  // Constant markets: nothing random to measure an achieved success rate under.
  EXPECT_TRUE(result.hasWarning("deterministicAnswer"));
  EXPECT_FALSE(result.achievedSuccessRate);
  ASSERT_TRUE(result.answerSimulationRequest);
  EXPECT_TRUE(result.answerSimulationRequest->execution.retainYearlyNetWorth);
  // The resolved plan is the plan with the answer applied.
  EXPECT_DOUBLE_EQ(result.resolvedPlan->expenses.front()->annualAmount, *result.answer * 12);
}

TEST_F(PlanSolverTest, AnAutomaticDomainWidensWhileTheAnswerSitsAtItsTop) {
  // 6000 a year is 500 a month, low enough that the first automatic range ends below what the
  // household can afford.
  plan_ = std::make_shared<const FinancialPlan>(planOf(2030, 2041, livingExpense(6000)));
  // The range of 0 to 100 must not matter, because the automatic domain replaces it before the
  // search.
  SolverRequest request = deterministicSpending({0, 100, 50, "$/month"});
  request.options.determineDomainAutomatically = true;
  const SolverResult result = solve(request);

  // [0, 1000] from 500 a month is feasible throughout, so a second pass searches [0, 2000].
  ASSERT_EQ(result.status, SolverStatus::solved) << result.toJson().dump();
  // Only a second pass can give this, since the first one stops at 1000.
  EXPECT_GT(*result.answer, 1000);
  // 2000 is the far end of the widened range, which the next pass takes as its upper anchor.
  EXPECT_TRUE(std::any_of(result.trace.begin(), result.trace.end(),
                          [](const SolverIteration& iteration) { return iteration.candidate == 2000; }));
  EXPECT_TRUE(lastsWith(*result.answer));
  EXPECT_FALSE(lastsWith(*result.bracket.firstInfeasible));
  expectGapFreeTrace(result);
  // The second pass starts from the first pass's answer, which the value cache already holds.
  EXPECT_GT(result.diagnostics.cacheHits, 0);
}

TEST_F(PlanSolverTest, ASimulatedQuestionFindsItsDomainBySingleProjectionsFirst) {
  SolverRequest request =
      spendingQuestion({0, 100, 50, "$/month"}, SolverSimulator::randomAnnualRate, MinSuccessRate{"safe", 0.7});
  // Twenty runs keep the test fast; a 0.7 success rate then means at least 14 of them.
  request.evaluation.runCount = 20;
  request.evaluation.simulatorParams = randomMarkets();
  request.options.determineDomainAutomatically = true;
  std::vector<SolverProgressEvent> events;
  // Collects the progress of the whole solve, projections and simulations alike.
  const SolverResult result = solve(request, nullptr, [&](const SolverProgressEvent& e) { events.push_back(e); });

  ASSERT_EQ(result.status, SolverStatus::solved) << result.toJson().dump();
  // The projections that find the range come before any simulation, so they must open the trace.
  EXPECT_EQ(result.trace.front().stage, SolverStage::preSolve);
  expectGapFreeTrace(result);
  // One event for each recorded candidate, with none lost between the discovery and the search.
  EXPECT_EQ(events.size(), result.trace.size());
  // Every evaluation of the trace ran: one projection for each pre-solve, 20 runs for the rest.
  int64_t expectedRuns = 0;
  for (const SolverIteration& iteration : result.trace)
    expectedRuns += iteration.stage == SolverStage::preSolve ? 1 : 20;
  EXPECT_EQ(result.diagnostics.executedRuns, expectedRuns);
  // The count is that of the simulated candidates, not the single run of a projection.
  EXPECT_EQ(result.resolvedRunCount, 20);
  // A seed given by the request must survive the copies of the request made between stages.
  EXPECT_EQ(result.diagnostics.baseSeed, 11);
  EXPECT_GE(result.answerEvaluation.metrics.at("successRate"), 0.7);
  EXPECT_DOUBLE_EQ(result.assumptions.minSuccessRate, 0.7);
  EXPECT_FALSE(result.hasWarning("deterministicAnswer"));
}

TEST_F(PlanSolverTest, CancellingKeepsTheBestFeasibleValueFound) {
  SolverCancellationToken token;
  int64_t evaluated = 0;
  const SolverResult result =
      solve(deterministicSpending({0, 5000, 50, "$/month"}), &token, [&](const SolverProgressEvent&) {
        // The event comes once a candidate is recorded, and the token is read before the next
        // evaluation. Cancelling on the fourth event therefore leaves exactly four entries.
        if (++evaluated == 4) token.cancel();
      });

  // The boundary lies below 2,500 (see the widening test), so the first four candidates are
  // 0 (feasible), 5000 and 2500 (not) and 1250 (feasible): the best of what was seen is 1250.
  EXPECT_EQ(result.status, SolverStatus::budgetExhausted);
  EXPECT_EQ(result.trace.size(), 4u);
  ASSERT_TRUE(result.answer);
  EXPECT_EQ(result.answer, 1250.0) << result.toJson().dump();
  EXPECT_EQ(result.answer, result.bracket.lastFeasible);
}

TEST_F(PlanSolverTest, BadRequestsAnswerInvalidRequestWithTheirMessage) {
  // One row exists and one does not, and the message must name only the missing one.
  SolverRequest missingRow = deterministicSpending({0, 5000, 50, "$/month"});
  missingRow.variable = std::make_shared<MonthlySpendingVariable>(std::vector<std::string>{"living", "nope"},
                                                                  SolverDomain{0, 5000, 50, "$/month"});
  SolverRequest noWorker = deterministicSpending({0, 5000, 50, "$/month"});
  noWorker.evaluation.parallelism = 0;
  SolverRequest tooManyRuns =
      spendingQuestion({0, 5000, 50, "$/month"}, SolverSimulator::randomAnnualRate, MinSuccessRate{"often", 0.9});
  tooManyRuns.evaluation.runCount = 200'000;
  SolverRequest badQuick = deterministicSpending({0, 5000, 50, "$/month"});
  QuickPlanInputs inputs;
  // One year below the lowest age the quick inputs accept, so the build throws before there is any
  // plan.
  inputs.primary.currentAge = 17;
  badQuick.planSource = QuickInputsPlanSource{inputs};

  // Ends in December 2029, while the state is dated 1 January 2030, so no month is left to
  // project.
  const auto over = std::make_shared<const FinancialPlan>(planOf(2028, 2029, livingExpense(24000)));

  // Each case carries its own plan, because two of them need none. In the case with the wide
  // range, both limits are finite but their distance of 2e308 exceeds the largest double and
  // becomes infinite.
  const struct {
    const char* name;
    SolverRequest request;
    FinancialPlanPtr plan;
    std::string message;
  } cases[] = {
      {"no plan", deterministicSpending({0, 5000, 50, "$/month"}), nullptr,
       "solver.plan and solver.currentFinancialState are required for an existingPlan source"},
      {"bad quick inputs", badQuick, nullptr, "quickInputs.primary.currentAge must be between 18 and 100"},
      {"missing row", missingRow, plan_,
       "solver.variable.targetExpenseIds names expense row(s) not present in plan \"p1\": nope"},
      // Each of these once stopped the solve without an answer.
      {"range too wide to count", deterministicSpending({-1e308, 1e308, 50, "$/month"}), plan_,
       "solver.variable.domain width (solver.variable.domain.max - solver.variable.domain.min) must be finite, got "
       "Infinity"},
      {"no simulation worker", noWorker, plan_, "solver.evaluation.parallelism must be positive, got 0"},
      {"more runs than a simulation makes", tooManyRuns, plan_,
       "solver.evaluation.runCount must be at most 100000, got 200000"},
      {"plan over before the run starts", deterministicSpending({0, 5000, 50, "$/month"}), over,
       "plan.endDate 2029-12-31T00:00:00.000Z lies before the run's start 2030-01-01T00:00:00.000Z: the plan is over "
       "and nothing can be projected"},
  };
  for (const auto& c : cases) {
    const SolverResult result = solver_.solve(c.request, c.plan, state_, std::nullopt);
    EXPECT_EQ(result.status, SolverStatus::invalidRequest) << c.name;
    // Compares the whole list, so a second warning next to the message would fail as well.
    EXPECT_EQ(result.warnings, std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(result.trace.empty()) << c.name;
    // Default diagnostics show that the request was refused before any candidate was evaluated.
    EXPECT_EQ(result.diagnostics, SolverDiagnostics{}) << c.name;
    // Compares pointers, so a refused request must hand back the very plan it was given, or null
    // if there was none.
    EXPECT_EQ(result.resolvedPlan, c.plan) << c.name;
  }
  // Without a plan there is nothing to resolve assumptions from, so they stay at their defaults.
  const SolverResult noPlan = solver_.solve(cases[0].request, nullptr, state_, std::nullopt);
  EXPECT_DOUBLE_EQ(noPlan.assumptions.minSuccessRate, 0);
  EXPECT_TRUE(noPlan.assumptions.rates.empty());
  // With a plan, the assumptions are the plan's, under no constraints.
  EXPECT_DOUBLE_EQ(solver_.solve(missingRow, plan_, state_, std::nullopt).assumptions.minSuccessRate, 0.9);
}

TEST_F(PlanSolverTest, ARetirementQuestionWithoutARangeIsAnInvalidRequest) {
  Json sections = livingExpense(24000);
  // The salary ends at the retirement of u1, so moving that date changes the income.
  sections["incomes"] = {{{"id", "salary"},
                          {"name", "Salary"},
                          {"type", "salary"},
                          {"annualAmount", 60000.0},
                          {"frequency", "monthly"},
                          {"ownerId", "u1"},
                          {"endAnchor", {{"type", "retirement"}, {"userId", "u1"}}}}};
  sections["milestones"] = {{"users", {{{"userId", "u1"}, {"retirementYear", 2035}, {"retirementMonth", 1}}}}};
  plan_ = std::make_shared<const FinancialPlan>(planOf(2030, 2041, sections));
  const UserAccountContext household{{UserProfile{"u1", std::nullopt, 1975, 6}}, "u1"};

  // The spending variable and its range are only a start; the variable is replaced below, and the
  // simulator and seed are kept.
  SolverRequest request = deterministicSpending({0, 1, 1, ""});
  // For a retirement date the best answer is the earliest month that works, so the smallest value
  // is sought.
  request.objective = SolverObjective::minFeasible;
  request.options.determineDomainAutomatically = true;
  // Months from December 2041, the plan's last, where no month after the first can follow.
  request.variable = std::make_shared<RetirementDateVariable>(
      "u1",
      SolverDomain{double(calendarMonthIndex(2041, 12)), double(calendarMonthIndex(2045, 1)), 1, "calendarMonth"});
  // Calls the solver directly, because the retirement variable refers to a user and needs the
  // household.
  const SolverResult result = solver_.solve(request, plan_, state_, household);

  // The automatic range cannot be set up, and that error must come back as a result instead of
  // leaving solve() as an exception.
  EXPECT_EQ(result.status, SolverStatus::invalidRequest);
  EXPECT_EQ(result.warnings, std::vector<std::string>{"solver.variable has no retirement-date range at or after "
                                                      "2041-12-01T00:00:00.000Z within the plan window."});
}

TEST_F(PlanSolverTest, PathsThatFailWithErrorsEndTheSolveAsEvaluationFailed) {
  // Bond returns around -50 % with a deviation of 100 %: most years of most paths fall to -100 %
  // or below, which no bond return can be. The pre-solve holds the mean and runs.
  SolverRequest request =
      spendingQuestion({0, 5000, 50, "$/month"}, SolverSimulator::randomAnnualRate, MinSuccessRate{"safe", 0.7});
  // Few paths are enough, as a single failing candidate ends the solve.
  request.evaluation.runCount = 10;
  request.evaluation.simulatorParams = randomMarkets(-0.5, 1.0);
  const SolverResult result = solve(request);

  ASSERT_EQ(result.status, SolverStatus::evaluationFailed) << result.toJson().dump();
  // Only the message of the failed candidate is listed; warnings of a search that did not finish
  // are not added.
  ASSERT_EQ(result.warnings.size(), 1u);
  // The pre-solve seeds the pass, so the first simulated candidate is the seed's direction probe.
  EXPECT_THAT(result.warnings[0],
              ::testing::MatchesRegex("Solver candidate [0-9]+\\.[0-9] failed during directionProbe: [0-9]+ simulation "
                                      "path\\(s\\) reported run_exception: Bond total return must be finite and "
                                      "greater than -100%\\."));
  EXPECT_TRUE(result.trace.empty());               // the failing pass's own iterations are not kept
  EXPECT_GT(result.diagnostics.executedRuns, 10);  // its pre-solve projections and the ten failed paths
  EXPECT_FALSE(result.answer);
  // No simulated candidate finished, so the evaluator has no run count to give and the result
  // falls back to zero.
  EXPECT_EQ(result.resolvedRunCount, 0);
}

TEST_F(PlanSolverTest, TheResultDocumentReadsBackAsWritten) {
  // A simulated question fills in more of the result than a refused one, and the solved status
  // makes sure an answer is part of the document.
  SolverRequest request =
      spendingQuestion({0, 5000, 50, "$/month"}, SolverSimulator::randomAnnualRate, MinSuccessRate{"safe", 0.7});
  request.evaluation.runCount = 10;
  request.evaluation.simulatorParams = randomMarkets();
  const SolverResult result = solve(request);
  ASSERT_EQ(result.status, SolverStatus::solved);

  const Json written = result.toJson();
  // Compares documents, not objects: a field that is written but not read back, or read back
  // changed, shows up as a difference.
  EXPECT_EQ(SolverResult::fromJson(written).toJson(), written);
}

TEST_F(PlanSolverTest, QuickInputsAreSolvedOnThePlanTheyBuild) {
  QuickPlanInputs inputs;
  inputs.primary = QuickPlanPersonInputs{50, 90'000, 10'000, 60, std::nullopt, std::nullopt, std::nullopt};
  // The savings are the figure from which the account balances checked at the end are derived.
  inputs.totalSavings = 100'000;
  inputs.annualSpending = 50'000;
  inputs.stateCode = "TX";
  inputs.planId = "solver-quick-plan-session";
  inputs.planName = "Plan from Solve";
  SolverRequest request = deterministicSpending({0, 10000, 100, "$/month"});
  request.planSource = QuickInputsPlanSource{inputs};
  // The built plan has its own expense row under this id. The "living" row that the helper targets
  // does not exist there and would be refused as missing.
  request.variable = std::make_shared<MonthlySpendingVariable>(std::vector<std::string>{"quick-living-expense"},
                                                               SolverDomain{0, 10000, 100, "$/month"});
  // Passes no plan, no household and an empty state dated March 2026, so what is checked below can
  // only come from the quick inputs.
  const SolverResult result =
      solver_.solve(request, nullptr, CurrentFinancialState::empty(DateTime::utc(2026, 3, 1)), std::nullopt);

  ASSERT_EQ(result.status, SolverStatus::solved) << result.toJson().dump();
  ASSERT_TRUE(result.resolvedQuickInputs);
  // The household was not given by the caller; the build made it, and the result must hand it
  // back.
  EXPECT_EQ(result.resolvedUserContext->users.front().id, "quick-primary");
  EXPECT_EQ(result.resolvedPlan->id, "solver-quick-plan-session");
  // The made-up accounts: 5 % cash, the rest split 10 % pre-tax and 90 % taxable.
  EXPECT_DOUBLE_EQ(result.currentFinancialState->cashAccounts.front()->balance, 5000);
  // The remaining 95,000 is invested, and its pre-tax tenth of 9,500 is the first account.
  EXPECT_DOUBLE_EQ(result.currentFinancialState->investmentAccounts.front()->totalBalance(), 9500);
}

}  // namespace
}  // namespace kestrova::engine
