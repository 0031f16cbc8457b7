// Automatic domain discovery on a stand-in variable whose range doubles upwards.

#include "engine/solver/automatic_domain_discovery.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestrova::engine {
namespace {

// Widens its upper end to twice the width, up to a ceiling; never at the lower end.
class DoublingVariable final : public SolverVariable {
 public:
  DoublingVariable(SolverDomain domain, double ceiling) : domain_(std::move(domain)), ceiling_(ceiling) {}

  SolverVariableType type() const override { return SolverVariableType::monthlySpending; }
  const SolverDomain& domain() const override { return domain_; }
  // Hands the plan back unchanged: ThresholdEvaluator judges the bare candidate, so the mutation
  // plays no part here.
  SolverMutation apply(const SolverMutationContext& context, double) const override { return {context.plan, {}}; }
  void validate(std::string_view) const override {}
  void validateAgainstPlan(const FinancialPlanPtr&, std::string_view,
                           const std::optional<UserAccountContext>&) const override {}
  SolverDomain automaticInitialDomain(const SolverMutationContext&) const override { return domain_; }
  std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext&,
                                                      SolverDomainEdge edge) const override {
    if (edge == SolverDomainEdge::lower || domain_.max >= ceiling_) return std::nullopt;
    SolverDomain wider = domain_;
    // From [0, 100] with a ceiling of 1000 the upper ends are 200, 400, 800 and then 1000, where
    // 1600 is cut off.
    wider.max = std::min(2 * domain_.max, ceiling_);
    return wider;
  }
  SolverVariablePtr withDomain(const SolverDomain& domain) const override {
    // The ceiling travels with the new variable, otherwise later widenings would have nothing to
    // stop them.
    return std::make_shared<DoublingVariable>(domain, ceiling_);
  }
  bool supportsObjective(SolverObjective) const override { return true; }
  Json toJson() const override { return Json::object(); }

 private:
  SolverDomain domain_;
  double ceiling_;
};

// Calls a candidate feasible up to a fixed threshold, so feasibility changes at most once along a
// grid. It logs the calls it receives, which lets a test tell real evaluations from answers out of
// the discovery's cache.
class ThresholdEvaluator final : public SolverCandidateEvaluator {
 public:
  explicit ThresholdEvaluator(double highestFeasible) : highestFeasible_(highestFeasible) {}

  SolverCandidateOutcome evaluate(double candidate, SolverStage stage) override {
    evaluated.emplace_back(candidate, stage);
    // Runs before the outcome is returned, so a token cancelled here still lets this candidate
    // reach the trace.
    if (afterEvaluation) afterEvaluation();
    return {candidate <= highestFeasible_, {{"successRate", candidate <= highestFeasible_ ? 1.0 : 0.0}}, {}, 3};
  }
  SolverSimulator simulator() const override { return SolverSimulator::randomAnnualRate; }

  std::vector<std::pair<double, SolverStage>> evaluated;
  std::function<void()> afterEvaluation;

 private:
  double highestFeasible_;
};

class AutomaticDomainDiscoveryTest : public ::testing::Test {
 protected:
  // Runs a discovery from [0, 100] in steps of 10. The evaluator, token and event list belong to
  // the fixture, so a second call in one test adds to the same lists.
  AutomaticDomainDiscoveryOutcome discover(double ceiling, SolverObjective objective = SolverObjective::maxFeasible) {
    return discoverAutomaticDomain(
        AutomaticDomainDiscoveryInputs{std::make_shared<DoublingVariable>(SolverDomain{0, 100, 10, "$/month"}, ceiling),
                                       objective, SolverMutationContext{}, evaluator, &token,
                                       [this](const SolverProgressEvent& event) { events.push_back(event); }});
  }

  // With steps of 10 the threshold falls on a grid value: 250 is feasible and 260 is not.
  ThresholdEvaluator evaluator{250};
  SolverCancellationToken token;
  std::vector<SolverProgressEvent> events;
};

// The third range has indexes 0 to 40. After its ends the bisection asks for 200 (cached), 300,
// 250, 270 and 260, which leaves 250 and 260 as neighbours.
TEST_F(AutomaticDomainDiscoveryTest, WidensWhileFeasibleAtTheTopThenSeedsAtTheBoundary) {
  const AutomaticDomainDiscoveryOutcome outcome = discover(1000);

  // [0, 100] and [0, 200] are feasible throughout; [0, 400] holds the boundary between 250 and 260.
  EXPECT_EQ(outcome.variable->domain().max, 400);
  EXPECT_EQ(outcome.seedCandidate, 250.0);
  EXPECT_EQ(outcome.feasibleAnchor, 200.0);  // the far end of the last range feasible throughout
  EXPECT_EQ(outcome.infeasibleAnchor, 400.0);
  // 0 twice and 200 once more are answered from the cache.
  EXPECT_EQ(outcome.cacheHits, 3);
  // Equal sizes show that a cache hit reaches neither the evaluator nor the trace.
  ASSERT_EQ(outcome.trace.size(), evaluator.evaluated.size());
  for (size_t i = 0; i < outcome.trace.size(); ++i) {
    EXPECT_EQ(outcome.trace[i].index, static_cast<int64_t>(i));
    EXPECT_EQ(outcome.trace[i].stage, SolverStage::preSolve);
    EXPECT_EQ(evaluator.evaluated[i].second, SolverStage::preSolve);
  }
  ASSERT_EQ(events.size(), outcome.trace.size());
  EXPECT_TRUE(events.front().provisional);
  // The first range, 0 to 100 in steps of 10, has 11 values.
  EXPECT_EQ(events.front().remainingGridSteps, 11);  // the end probes pass the grid's count
  EXPECT_FALSE(events.back().bestFeasible);
}

// The ceiling equals the first upper end, so the variable refuses to widen; the far end becomes
// the seed and the near end the feasible anchor.
TEST_F(AutomaticDomainDiscoveryTest, ARangeThatCannotWidenSeedsAtItsFarEnd) {
  const AutomaticDomainDiscoveryOutcome outcome = discover(100);
  EXPECT_EQ(outcome.variable->domain().max, 100);
  EXPECT_EQ(outcome.seedCandidate, 100.0);
  EXPECT_EQ(outcome.feasibleAnchor, 0.0);
  EXPECT_FALSE(outcome.infeasibleAnchor);
}

TEST_F(AutomaticDomainDiscoveryTest, InfeasibleEverywhereWidensAtTheUnfavourableEdgeAndEndsWithoutASeed) {
  // A threshold below 0 makes the whole range infeasible, its lowest value included.
  evaluator = ThresholdEvaluator(-1);
  // Maximising, the unfavourable edge is the lower one, which this variable never widens.
  const AutomaticDomainDiscoveryOutcome maximised = discover(1000);
  EXPECT_FALSE(maximised.seedCandidate);
  EXPECT_EQ(maximised.trace.size(), 2u);

  // Minimising, it is the upper one: up to the ceiling, each range's largest value proven infeasible.
  const AutomaticDomainDiscoveryOutcome minimised = discover(1000, SolverObjective::minFeasible);
  EXPECT_FALSE(minimised.seedCandidate);
  EXPECT_EQ(minimised.variable->domain().max, 1000);
  // The upper ends probed are 100, 200, 400, 800 and 1000. The anchor moves when a range is
  // widened, and [0, 1000] cannot be, so it stays at 800.
  EXPECT_EQ(minimised.infeasibleAnchor, 800.0);
  EXPECT_EQ(minimised.cacheHits, 4);  // 0 after the first range
}

// The first evaluation cancels the token. Its outcome is still used, but the far end's probe then
// answers nothing, which aborts the bisection before a second evaluation.
TEST_F(AutomaticDomainDiscoveryTest, ACancelledTokenEndsTheDiscoveryWithoutASeed) {
  evaluator.afterEvaluation = [this] { token.cancel(); };
  const AutomaticDomainDiscoveryOutcome outcome = discover(1000);
  EXPECT_FALSE(outcome.seedCandidate);
  EXPECT_EQ(evaluator.evaluated.size(), 1u);
}

}  // namespace
}  // namespace kestrova::engine
