// Candidate evaluation on a runner that records what it is asked and answers set metrics.

#include "engine/solver/simulation_candidate_evaluator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::engine {
namespace {

using testing::planOf;

// Applies nothing to the plan; a candidate of 7 brings a capital-growth override.
class StandInVariable final : public SolverVariable {
 public:
  // The type is fixed because the tests here vary the candidate, the stage and the simulator, not
  // the variable.
  SolverVariableType type() const override { return SolverVariableType::monthlySpending; }
  const SolverDomain& domain() const override { return domain_; }
  SolverMutation apply(const SolverMutationContext& context, double candidate) const override {
    if (candidate != 7) return {context.plan, std::nullopt};
    // 0.09 differs from the 0.06 mean of the fixture's plan, so a test can tell which growth rate
    // reached the request.
    return {context.plan,
            std::vector<AssumptionGeneratorPtr>{std::make_shared<ConstantCapitalGrowthRateGenerator>(0.09)}};
  }
  void validate(std::string_view) const override {}
  void validateAgainstPlan(const FinancialPlanPtr&, std::string_view,
                           const std::optional<UserAccountContext>&) const override {}
  SolverDomain automaticInitialDomain(const SolverMutationContext&) const override { return domain_; }
  std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext&, SolverDomainEdge) const override {
    return std::nullopt;
  }
  SolverVariablePtr withDomain(const SolverDomain&) const override { return nullptr; }
  bool supportsObjective(SolverObjective) const override { return true; }
  Json toJson() const override { return Json::object(); }

 private:
  SolverDomain domain_{0, 10, 1, "$/month"};
};

// Answers every run with the same preset metrics and keeps a copy of each request, so a test can
// steer the verdict beforehand and inspect what was asked afterwards.
class RecordingRunner final : public SolverSimulationRunner {
 public:
  SimulationMetrics run(const CurrentFinancialState&, const FinancialPlanPtr&, const SimulationRequest& request,
                        const std::optional<UserAccountContext>&) override {
    requests.push_back(request);
    // The preset is copied so that filling in the run count leaves it unchanged for the next call.
    SimulationMetrics answer = metrics;
    // Reports exactly as many runs as were requested: a request for 500 gives 500 total runs, and
    // one without a count gives 0. The evaluator's run accounting therefore follows the request.
    answer.totalRuns = request.scenario.runCount.value_or(0);
    return answer;
  }

  SimulationMetrics metrics;
  // Kept in call order across all evaluators built on this runner, so back() is the latest request
  // whichever evaluator sent it.
  std::vector<SimulationRequest> requests;
};

// Builds a request with a fixed seed and no run count, so a test that needs another count or seed
// changes the returned request before building the evaluator.
SolverRequest requestOf(SolverSimulator simulator, std::vector<SolverConstraint> constraints) {
  SolverRequest request;
  request.variable = std::make_shared<StandInVariable>();
  request.constraints = std::move(constraints);
  request.evaluation.simulator = simulator;
  // The id "funded" is the same key under which the trace test sets its criterion pass rate.
  request.evaluation.criteria = {SimulationCriterionConfig{"funded", SimulationCriterionType::neverOutOfFunds, {}}};
  // Historical params go in for every simulator; a test that needs a request free of them replaces
  // the object.
  request.evaluation.simulatorParams = defaultHistoricalSimulationFactoryParams();
  request.options.baseSeed = 42;
  return request;
}

// The stored form of a random assumption: the type name marks it as random, and "mean" is the rate
// it is held at when a simulation needs a constant.
Json random(double mean, double stdDev) {
  return Json{{"type", "random"}, {"params", {{"mean", mean}, {"stdDev", stdDev}}}};
}

// Builds evaluators over a shared plan and a recording runner. The plan is read at the moment an
// evaluator is built, so a test that swaps plan_ changes only the evaluators it builds later.
class SimulationCandidateEvaluatorTest : public ::testing::Test {
 protected:
  // The simulator is passed separately from the request, which carries its own; the tests hand the
  // same value to both.
  SimulationCandidateEvaluator evaluatorFor(SolverRequest request, SolverSimulator simulator) {
    return SimulationCandidateEvaluator(plan_, CurrentFinancialState::empty(DateTime::utc(2030, 1, 1)),
                                        std::move(request), simulator, std::nullopt, std::nullopt, runner_);
  }

  // Random growth and cash rates, so the deterministic and historical overrides differ.
  FinancialPlanPtr plan_ = std::make_shared<const FinancialPlan>(
      planOf(2030, 2040,
             {{"assumptions",
               {{"capitalGrowthRate", random(0.06, 0.15)},
                {"cashInterestRate", random(0.02, 0.01)},
                {"inflation", {{"type", "constant"}, {"params", {{"value", 0.03}}}}}}}}));
  // Evaluators hold this by reference. As a fixture member it outlives the evaluators local to a
  // test body, and metrics set after construction still take effect.
  RecordingRunner runner_;
};

TEST_F(SimulationCandidateEvaluatorTest, PreSolveJudgesSuccessRateConstraintsAsOneProjectionThatMustLast) {
  // With a single projection the rate can only be 0 or 1, and 1.0 stands for a projection that
  // lasted.
  runner_.metrics.successRate = 1.0;
  auto evaluator = evaluatorFor(requestOf(SolverSimulator::historicalBlockBootstrap, {MinSuccessRate{"safe", 0.9}}),
                                SolverSimulator::historicalBlockBootstrap);
  const SolverCandidateOutcome outcome = evaluator.evaluate(3, SolverStage::preSolve);

  ASSERT_EQ(outcome.constraintResults.size(), 1u);
  // The result keeps the id of the success rate constraint although its type changes, so it can
  // still be matched to the constraint that was asked.
  EXPECT_EQ(outcome.constraintResults[0].constraintId, "safe");
  EXPECT_EQ(outcome.constraintResults[0].type, SolverConstraintType::projectionNeverDepletes);
  EXPECT_TRUE(outcome.feasible);
  const SimulationRequest& request = runner_.requests.back();
  EXPECT_EQ(request.scenario.factoryType, SimulationScenarioFactoryType::deterministic);
  // The request names the historical simulator, yet pre-solve asks for one deterministic run with
  // empty factory params.
  EXPECT_EQ(request.scenario.runCount, 1);
  EXPECT_EQ(request.scenario.factoryParams.toJson(), Json::object());
  // Both random assumptions held at their means; the constant inflation left to the plan.
  EXPECT_EQ(request.scenario.assumptionOverrides,
            (Json{{"capitalGrowthRate", {{"type", "constant"}, {"params", {{"value", 0.06}}}}},
                  {"cashInterestRate", {{"type", "constant"}, {"params", {{"value", 0.02}}}}}}));
  EXPECT_EQ(evaluator.recordedRunCount(), std::nullopt);  // pre-solve runs are not the solve's run count

  // At a search stage the same rate of 0.95 misses a 0.99 bar, and the rate is judged as a rate.
  runner_.metrics.successRate = 0.95;
  // A second evaluator starts with its own run counts, so the 500 checked below excludes the
  // pre-solve run of the first one.
  auto strict = evaluatorFor(requestOf(SolverSimulator::historicalBlockBootstrap, {MinSuccessRate{"safe", 0.99}}),
                             SolverSimulator::historicalBlockBootstrap);
  const SolverCandidateOutcome searched = strict.evaluate(3, SolverStage::expand);
  EXPECT_FALSE(searched.feasible);
  EXPECT_EQ(searched.constraintResults[0].type, SolverConstraintType::minSuccessRate);
  // requestOf sets no run count, and a search stage then asks for 500.
  EXPECT_EQ(runner_.requests.back().scenario.runCount, 500);
  // History supplies growth, so only the cash rate is pinned.
  EXPECT_EQ(runner_.requests.back().scenario.assumptionOverrides,
            (Json{{"cashInterestRate", {{"type", "constant"}, {"params", {{"value", 0.02}}}}}}));
  EXPECT_EQ(strict.recordedRunCount(), 500);
  EXPECT_EQ(strict.executedRuns(), 500);
}

// Each metric group gets its own key form: percentile "10" becomes finalNetWorthP10, while
// criteria and failure categories follow a dotted prefix.
TEST_F(SimulationCandidateEvaluatorTest, MetricsAreNamedAndOrderedForTheTrace) {
  runner_.metrics.successRate = 0.5;
  runner_.metrics.finalNetWorthPercentiles = {{"10", 1.0}, {"50", 5.0}};
  runner_.metrics.criterionPassRate = {{"funded", 0.5}};
  runner_.metrics.fundingFailureCountsByCategory = {{"expense", 3}};
  auto evaluator = evaluatorFor(requestOf(SolverSimulator::randomAnnualRate, {ProjectionNeverDepletes{"last"}}),
                                SolverSimulator::randomAnnualRate);
  const auto outcome = evaluator.evaluate(2, SolverStage::bisect);
  std::vector<std::string> keys;
  // Keys are collected in iteration order, so the vector comparison checks their order as well as
  // their names.
  for (const auto& [key, value] : outcome.metrics) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"successRate", "finalNetWorthP10", "finalNetWorthP50",
                                            "criterionPassRate.funded", "fundingFailureCount.expense"}));
  EXPECT_DOUBLE_EQ(outcome.metrics.at("fundingFailureCount.expense"), 3.0);
  // A success rate of 0.5 falls short of a constraint that demands the money never runs out, so
  // the candidate is refused with a reason.
  EXPECT_FALSE(outcome.feasible);
  EXPECT_EQ(*outcome.constraintResults[0].reason, "the deterministic projection runs out of money");
}

// Path errors are raised as an exception carrying the stage instead of being counted as an
// infeasible candidate.
TEST_F(SimulationCandidateEvaluatorTest, PathsThatFailedWithErrorsFailTheCandidate) {
  runner_.metrics.executionErrorCountsByReason = {{"run_exception", 3}};
  // The sample shares its key with the count above, and the message joins the two: 3 paths,
  // run_exception, boom.
  runner_.metrics.executionErrorSamplesByReason = {{"run_exception", "boom"}};
  auto evaluator = evaluatorFor(requestOf(SolverSimulator::randomAnnualRate, {ProjectionNeverDepletes{"last"}}),
                                SolverSimulator::randomAnnualRate);
  // A try block is used because both the message and the stage are checked; FAIL covers the case
  // where nothing is thrown.
  try {
    evaluator.evaluate(1500, SolverStage::expand);
    FAIL() << "expected SolverCandidateEvaluationException";
  } catch (const SolverCandidateEvaluationException& error) {
    EXPECT_STREQ(error.what(),
                 "Solver candidate 1500.0 failed during expand: 3 simulation path(s) reported run_exception: boom");
    EXPECT_EQ(error.stage(), SolverStage::expand);
  }
  EXPECT_EQ(evaluator.executedRuns(), 500);  // the failed simulation still ran
}

TEST_F(SimulationCandidateEvaluatorTest, ARunCountThatChangesMidSolveIsRefused) {
  auto request = requestOf(SolverSimulator::randomAnnualRate, {ProjectionNeverDepletes{"last"}});
  request.evaluation.runCount = 20;
  // The request is passed by copy here because the second evaluator below is built from it too.
  auto evaluator = evaluatorFor(request, SolverSimulator::randomAnnualRate);
  evaluator.evaluate(1, SolverStage::expand);
  EXPECT_EQ(runner_.requests.back().scenario.runCount, 20);

  // Ignores the requested count and reports one run fewer on each call.
  class ShrinkingRunner final : public SolverSimulationRunner {
   public:
    SimulationMetrics run(const CurrentFinancialState&, const FinancialPlanPtr&, const SimulationRequest&,
                          const std::optional<UserAccountContext>&) override {
      SimulationMetrics metrics;
      // The decrement happens after the value is taken, so the first call reports 20 and the
      // second 19.
      metrics.totalRuns = runs--;
      return metrics;
    }
    int64_t runs = 20;
  } shrinking;
  // Built directly because evaluatorFor always hands over the recording runner.
  SimulationCandidateEvaluator changing(plan_, CurrentFinancialState::empty(DateTime::utc(2030, 1, 1)), request,
                                        SolverSimulator::randomAnnualRate, std::nullopt, std::nullopt, shrinking);
  // The first evaluation records 20 as the count of the solve; the next one reports 19 and is
  // refused.
  changing.evaluate(1, SolverStage::expand);
  EXPECT_THAT([&] { changing.evaluate(2, SolverStage::expand); },
              ::testing::ThrowsMessage<StateError>(::testing::StartsWith(
                  "Run count changed mid-solve, from 20 to 19. Candidates evaluated at different run counts")));
}

TEST_F(SimulationCandidateEvaluatorTest, TheAnswerRequestKeepsYearlyNetWorthAndTheCandidateOverrides) {
  auto evaluator = evaluatorFor(requestOf(SolverSimulator::deterministic, {ProjectionNeverDepletes{"last"}}),
                                SolverSimulator::deterministic);
  // No candidate is evaluated first, so building the answer request does not depend on an earlier
  // search. Candidate 7 is the one that brings an override.
  const SimulationRequest answer = evaluator.buildAnswerSimulationRequest(7);
  EXPECT_TRUE(answer.execution.retainYearlyNetWorth);
  EXPECT_FALSE(answer.execution.retainRunSummaries);
  EXPECT_EQ(answer.baseSeed, 42);
  EXPECT_EQ(answer.scenario.id, "solver");
  EXPECT_EQ(answer.scenario.name, "Solver candidate");
  // The candidate's growth replaces the plan's held mean.
  EXPECT_EQ(answer.scenario.assumptionOverrides["capitalGrowthRate"]["params"]["value"], 0.09);
}

// A deterministic answer gets a second simulation under random annual rates, which is worth
// running only if the markets can vary.
TEST_F(SimulationCandidateEvaluatorTest, AchievedSuccessRateRunsRandomMarketsOnlyForRandomAssumptions) {
  runner_.metrics.successRate = 0.83;
  auto evaluator = evaluatorFor(requestOf(SolverSimulator::deterministic, {ProjectionNeverDepletes{"last"}}),
                                SolverSimulator::deterministic);
  EXPECT_EQ(evaluator.measureAchievedSuccessRate(4), 0.83);
  ASSERT_TRUE(evaluator.achievedRateRequest());
  // The id differs from the "solver" id of the answer request, which keeps the two scenarios
  // apart.
  EXPECT_EQ(evaluator.achievedRateRequest()->scenario.id, "solver-achieved");
  EXPECT_EQ(evaluator.achievedRateRequest()->scenario.factoryType, SimulationScenarioFactoryType::randomAnnualRate);
  // Nothing was evaluated before, so all 500 runs come from the achieved rate measurement.
  EXPECT_EQ(evaluator.executedRuns(), 500);

  plan_ = std::make_shared<const FinancialPlan>(planOf(2030, 2040));  // constants only
  auto request = requestOf(SolverSimulator::deterministic, {ProjectionNeverDepletes{"last"}});
  // Factory params can carry assumptions of their own, so they are emptied along with the plan's
  // random ones.
  request.evaluation.simulatorParams = Json::object();
  auto constantOnly = evaluatorFor(request, SolverSimulator::deterministic);
  // The runner would still answer 0.83, so an empty result shows that the measurement was skipped.
  EXPECT_EQ(constantOnly.measureAchievedSuccessRate(4), std::nullopt);
}

TEST_F(SimulationCandidateEvaluatorTest, WithoutABaseSeedOneBelowTwoToTheThirtyIsDrawn) {
  auto request = requestOf(SolverSimulator::randomAnnualRate, {ProjectionNeverDepletes{"last"}});
  // Clears the 42 that requestOf sets, which forces the evaluator to draw a seed.
  request.options.baseSeed.reset();
  const auto evaluator = evaluatorFor(request, SolverSimulator::randomAnnualRate);
  // The drawn value differs between runs, so only its range is checked: from 0 up to but not
  // including 2^30.
  EXPECT_GE(evaluator.baseSeed(), 0);
  EXPECT_LT(evaluator.baseSeed(), int64_t{1} << 30);
  // infer names no concrete simulator, so it has to be resolved before a factory type is asked
  // for.
  EXPECT_THROW(toFactoryType(SolverSimulator::infer), StateError);
}

}  // namespace
}  // namespace kestrova::engine
