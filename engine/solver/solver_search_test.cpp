/*
 * Runs search passes against a fake evaluator and checks the order of probes, the final bracket,
 * the answer and the counters. The fixture owns the evaluator, token and value cache that the
 * search inputs only refer to, and collects the progress events. A test changes the feasibility
 * rule or the inputs, runs the search and compares the outcome with what the evaluator recorded.
 * Tests that loop over cases make a new value cache for each one, since a shared cache would
 * answer repeated candidates without evaluating them. The expected sequences follow from grid
 * indexes, with bisection midpoints rounded down.
 */
#include "engine/solver/solver_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/solver/solver_result.h"

namespace kestrova::engine {
namespace {

using namespace std::chrono_literals;

// Judges a candidate by a rule on its value, and records every evaluation.
class FakeEvaluator : public SolverCandidateEvaluator {
 public:
  // The default simulator is deterministic, for which the search runs no pre-solve, so the
  // expected sequences hold just the real probes unless a test picks another simulator.
  explicit FakeEvaluator(std::function<bool(double)> feasibleAt,
                         SolverSimulator judgedBy = SolverSimulator::deterministic)
      : feasibleAt(std::move(feasibleAt)), judgedBy(judgedBy) {}

  std::function<bool(double)> feasibleAt;
  SolverSimulator judgedBy;
  // Runs after each evaluation, with the number of evaluations so far.
  std::function<void(size_t)> afterEvaluation;
  std::vector<std::pair<double, SolverStage>> evaluated;

  SolverCandidateOutcome evaluate(double candidate, SolverStage stage) override {
    // Recorded before the rule and the hook run, so the count given to the hook includes this
    // evaluation, and one that ends in an exception is still listed.
    evaluated.emplace_back(candidate, stage);
    const bool feasible = feasibleAt(candidate);
    // The fixed 7 comes back as elapsedMs in the trace, and the single metric is what the progress
    // test counts.
    SolverCandidateOutcome outcome{feasible, {{"successRate", feasible ? 0.9 : 0.5}}, {}, 7};
    if (afterEvaluation) afterEvaluation(evaluated.size());
    return outcome;
  }
  SolverSimulator simulator() const override { return judgedBy; }
};

// The step of 100 gives 151 candidates, index 0 to 150, so a candidate's index is its value
// divided by 100.
const SolverDomain dollars{0, 15000, 100, "$/month"};

// The limit lies between two grid points: 4300 is the largest feasible candidate and 4400 the
// smallest infeasible one. An answer of 4321 is impossible.
bool upTo4321(double value) {
  return value <= 4321;
}

class SolverSearchTest : public ::testing::Test {
 protected:
  // The result refers to fixture members and its callback captures the fixture, so it must not
  // outlive the test. Fields left out keep their defaults: no seed, a final domain and the real
  // steady clock.
  SolverSearchInputs inputs(SolverDomain domain = dollars, SolverObjective objective = SolverObjective::maxFeasible) {
    return SolverSearchInputs{.grid = SolverGrid(std::move(domain)),
                              .objective = objective,
                              .evaluator = evaluator,
                              .cancellationToken = &token,
                              .onProgress = [this](const SolverProgressEvent& event) { events.push_back(event); },
                              .valueCache = valueCache};
  }
  // Builds a new search per call because one object runs only once. The value cache belongs to the
  // fixture, so a second call within a test starts with the outcomes of the first.
  SolverSearchOutcome search(SolverSearchInputs searchInputs) { return SolverSearch(std::move(searchInputs)).run(); }

  std::vector<double> evaluatedCandidates() const {
    std::vector<double> candidates;
    for (const auto& [candidate, stage] : evaluator.evaluated) candidates.push_back(candidate);
    return candidates;
  }
  static std::vector<double> traceCandidates(const SolverSearchOutcome& outcome) {
    std::vector<double> candidates;
    for (const SolverIteration& iteration : outcome.trace) candidates.push_back(iteration.candidate);
    return candidates;
  }

  FakeEvaluator evaluator{upTo4321};
  SolverCancellationToken token;
  SolverValueCache valueCache;
  std::vector<SolverProgressEvent> events;
};

TEST_F(SolverSearchTest, BracketsFromBothEndsAndBisectsToAdjacentCandidates) {
  SolverSearchInputs stillClock = inputs();
  // A clock that stands still makes the pass's elapsed time exactly 0, which the comparison of the
  // whole diagnostics record below needs.
  stillClock.clock = [] { return std::chrono::steady_clock::time_point{}; };
  const SolverSearchOutcome outcome = search(std::move(stillClock));

  EXPECT_EQ(outcome.status, SolverStatus::solved);
  EXPECT_EQ(outcome.answer, 4300.0);
  EXPECT_EQ(outcome.bracket, (SolverBracket{4300.0, 4400.0}));
  // In indexes, the ends 0 and 150 give 75 (infeasible), then 37 (feasible), 56, 46 (both
  // infeasible), 41, 43 (both feasible) and 44 (infeasible). 43 and 44 are adjacent, so the search
  // stops.
  EXPECT_EQ(traceCandidates(outcome), (std::vector<double>{0, 15000, 7500, 3700, 5600, 4600, 4100, 4300, 4400}));
  for (size_t i = 0; i < outcome.trace.size(); ++i) {
    EXPECT_EQ(outcome.trace[i].index, static_cast<int64_t>(i));
    EXPECT_EQ(outcome.trace[i].stage, i < 2 ? SolverStage::expand : SolverStage::bisect) << i;
    EXPECT_EQ(outcome.trace[i].elapsedMs, 7);
  }
  EXPECT_EQ(evaluatedCandidates(), traceCandidates(outcome));
  ASSERT_TRUE(outcome.answerEvaluation);
  EXPECT_EQ(outcome.answerEvaluation->candidate, 4300.0);
  EXPECT_TRUE(outcome.answerEvaluation->feasible);
  ASSERT_EQ(outcome.neighbourhood.size(), 2u);
  // 4200 was not evaluated, so 4100 is the nearest known candidate below the answer.
  EXPECT_EQ(outcome.neighbourhood[0].candidate, 4100.0);
  EXPECT_EQ(outcome.neighbourhood[1].candidate, 4400.0);
  EXPECT_FALSE(outcome.neighbourhood[1].feasible);
  EXPECT_TRUE(outcome.warnings.empty());
  // The answer's outcome is taken from the cache for the verification.
  EXPECT_EQ(outcome.diagnostics, (SolverDiagnostics{9, 1, 0, std::nullopt, false, 0}));
  // One entry per distinct candidate: the verification reads an existing outcome and adds none.
  EXPECT_EQ(valueCache.size(), 9u);
}

TEST_F(SolverSearchTest, MinimisingAnswersTheSmallestFeasibleCandidate) {
  evaluator.feasibleAt = [](double value) { return value >= 4321; };
  const SolverSearchOutcome outcome = search(inputs(dollars, SolverObjective::minFeasible));

  EXPECT_EQ(outcome.status, SolverStatus::solved);
  EXPECT_EQ(outcome.answer, 4400.0);
  // The search order is reversed when minimising, so the pass starts at 15000 and the first
  // infeasible candidate has the lower value: 4300 against the answer 4400.
  EXPECT_EQ(outcome.bracket, (SolverBracket{4400.0, 4300.0}));
  EXPECT_EQ(outcome.trace.front().candidate, 15000.0);
  EXPECT_EQ(outcome.trace[1].candidate, 0.0);
}

TEST_F(SolverSearchTest, ASinglePointIsEvaluatedOnce) {
  struct Case {
    bool feasible;
    SolverStatus status;
    std::optional<double> answer;
    int64_t cacheHits;
  };
  // Both ends of this grid are the same candidate, so the second end probe is a cache hit. The
  // feasible case has an answer to verify, which makes the second hit; the infeasible case has
  // none and stays at 1.
  for (const Case& c : {Case{true, SolverStatus::feasibleAtBound, 5.0, 2},
                        Case{false, SolverStatus::infeasibleEverywhere, std::nullopt, 1}}) {
    FakeEvaluator single{[&](double) { return c.feasible; }};
    SolverValueCache cache;
    const SolverSearchOutcome outcome =
        SolverSearch(
            SolverSearchInputs{.grid = SolverGrid(SolverDomain{5, 5, 1}), .evaluator = single, .valueCache = cache})
            .run();
    EXPECT_EQ(outcome.status, c.status) << c.feasible;
    EXPECT_EQ(outcome.answer, c.answer) << c.feasible;
    EXPECT_EQ(single.evaluated.size(), 1u) << c.feasible;
    EXPECT_EQ(outcome.diagnostics.evaluations, 1) << c.feasible;
    EXPECT_EQ(outcome.diagnostics.cacheHits, c.cacheHits) << c.feasible;
  }
}

TEST_F(SolverSearchTest, FeasibleAtBothEndsOfAFinalDomainAnswersTheFavourableEnd) {
  evaluator.feasibleAt = [](double) { return true; };
  const SolverSearchOutcome outcome = search(inputs());

  EXPECT_EQ(outcome.status, SolverStatus::feasibleAtBound);
  EXPECT_EQ(outcome.answer, 15000.0);
  ASSERT_TRUE(outcome.answerEvaluation);
  EXPECT_EQ(outcome.answerEvaluation->candidate, 15000.0);
  ASSERT_EQ(outcome.neighbourhood.size(), 1u);
  // The two end probes settle the pass without bisection, so 0 is the only other evaluated
  // candidate and the sole neighbour, although it lies 150 steps away.
  EXPECT_EQ(outcome.neighbourhood[0].candidate, 0.0);
  EXPECT_TRUE(outcome.warnings.empty());
}

TEST_F(SolverSearchTest, FeasibleAtBothEndsOfAWideningDomainEndsAtOnce) {
  evaluator.feasibleAt = [](double) { return true; };
  SolverSearchInputs widening = inputs();
  widening.finalDomain = false;
  const SolverSearchOutcome outcome = search(std::move(widening));

  EXPECT_EQ(outcome.status, SolverStatus::feasibleAtBound);
  EXPECT_EQ(outcome.answer, 15000.0);
  // No verification: the summary is the one of the lowest evaluated candidate.
  ASSERT_TRUE(outcome.answerEvaluation);
  EXPECT_EQ(outcome.answerEvaluation->candidate, 0.0);
  EXPECT_TRUE(outcome.neighbourhood.empty());
  // A verification would have read the answer from the cache and counted a hit, so 0 shows that
  // the pass ended without one.
  EXPECT_EQ(outcome.diagnostics.cacheHits, 0);
}

TEST_F(SolverSearchTest, FeasibleOnlyAtTheFarEndIsNonMonotonicOnAnyDomain) {
  // The reverse of what maximising expects: the low end fails and the high end passes.
  evaluator.feasibleAt = [](double value) { return value >= 10000; };
  for (const bool finalDomain : {true, false}) {
    SolverValueCache cache;
    const SolverSearchOutcome outcome =
        SolverSearch(
            SolverSearchInputs{
                .grid = SolverGrid(dollars), .evaluator = evaluator, .valueCache = cache, .finalDomain = finalDomain})
            .run();
    EXPECT_EQ(outcome.status, SolverStatus::feasibleAtBound) << finalDomain;
    EXPECT_EQ(outcome.answer, 15000.0) << finalDomain;
    // The bracket is inverted here: its feasible side is the high end and its infeasible side the
    // low end. The answer is still given, with the warning as the sign that feasibility does not
    // change just once in the expected direction.
    EXPECT_EQ(outcome.bracket, (SolverBracket{15000.0, 0.0})) << finalDomain;
    EXPECT_EQ(outcome.warnings, std::vector<std::string>{"nonMonotonic"}) << finalDomain;
    ASSERT_TRUE(outcome.answerEvaluation);
    EXPECT_EQ(outcome.answerEvaluation->candidate, 15000.0) << finalDomain;
  }
}

TEST_F(SolverSearchTest, InfeasibleAtBothEndsHasNoAnswer) {
  evaluator.feasibleAt = [](double) { return false; };
  const SolverSearchOutcome outcome = search(inputs());

  EXPECT_EQ(outcome.status, SolverStatus::infeasibleEverywhere);
  EXPECT_EQ(outcome.answer, std::nullopt);
  // Even though both ends were probed, the infeasible side stays at 0, the earliest failure in
  // search order.
  EXPECT_EQ(outcome.bracket, (SolverBracket{std::nullopt, 0.0}));
  ASSERT_TRUE(outcome.answerEvaluation);
  // With no answer to describe, the evaluation reported is that of a fallback candidate, here 0,
  // so a caller still gets metrics.
  EXPECT_EQ(outcome.answerEvaluation->candidate, 0.0);
  EXPECT_EQ(outcome.diagnostics.evaluations, 2);
}

TEST_F(SolverSearchTest, TheTwentyFifthEvaluationIsRefused) {
  // 2^30 steps need 2 end probes and 30 bisections.
  evaluator.feasibleAt = [](double value) { return value <= 123'456'789.5; };
  const SolverSearchOutcome outcome = search(inputs(SolverDomain{0, 1 << 30, 1}));

  EXPECT_EQ(outcome.status, SolverStatus::budgetExhausted);
  EXPECT_EQ(evaluator.evaluated.size(), 24u);
  EXPECT_EQ(outcome.diagnostics.evaluations, 24);
  // The best feasible candidate seen is the answer.
  double bestFeasible = 0;
  for (const SolverIteration& iteration : outcome.trace) {
    if (iteration.feasible) bestFeasible = std::max(bestFeasible, iteration.candidate);
  }
  EXPECT_EQ(outcome.answer, bestFeasible);
  EXPECT_EQ(outcome.bracket.lastFeasible, bestFeasible);
  // After the 2 end probes, 22 evaluations remain for bisection. They halve 2^30 steps down to
  // 2^8, so the bracket is still 256 wide when the budget runs out.
  EXPECT_GT(*outcome.bracket.firstInfeasible - bestFeasible, 1.0);
}

TEST_F(SolverSearchTest, CancellationBetweenEvaluationsStopsBeforeTheNext) {
  evaluator.afterEvaluation = [this](size_t evaluations) {
    // Cancels from inside the third evaluation, that of 7500, after its outcome has been computed.
    if (evaluations == 3) token.cancel();
  };
  const SolverSearchOutcome outcome = search(inputs());

  EXPECT_EQ(outcome.status, SolverStatus::budgetExhausted);
  EXPECT_EQ(evaluator.evaluated.size(), 3u);
  EXPECT_EQ(outcome.answer, 0.0);
  // The upper side is 7500, so the outcome of the evaluation during which the token was cancelled
  // is still used; only the next probe is refused.
  EXPECT_EQ(outcome.bracket, (SolverBracket{0.0, 7500.0}));
  EXPECT_EQ(outcome.trace.size(), 3u);
}

TEST_F(SolverSearchTest, ACancelledTokenEndsTheSearchBeforeAnyEvaluation) {
  token.cancel();
  const SolverSearchOutcome outcome = search(inputs());

  EXPECT_EQ(outcome.status, SolverStatus::budgetExhausted);
  EXPECT_TRUE(evaluator.evaluated.empty());
  EXPECT_EQ(outcome.answer, std::nullopt);
  EXPECT_EQ(outcome.answerEvaluation, std::nullopt);
}

TEST_F(SolverSearchTest, TheTimeBudgetCountsFromTheStartOfThePass) {
  // Starting an hour past the clock's epoch makes the test fail if the budget were measured from
  // the epoch instead of from the start of the pass.
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  evaluator.afterEvaluation = [&](size_t) { now += 61s; };
  SolverSearchInputs timed = inputs();
  timed.clock = [&] { return now; };
  const SolverSearchOutcome outcome = search(std::move(timed));

  // 122 seconds after two evaluations: the budget of 120 is spent.
  EXPECT_EQ(outcome.status, SolverStatus::budgetExhausted);
  // The second evaluation is allowed because only 61 of the 120 seconds have passed by then. The
  // budget is checked between evaluations, so a running one can overshoot it.
  EXPECT_EQ(evaluator.evaluated.size(), 2u);
  EXPECT_EQ(outcome.answer, 0.0);
  EXPECT_EQ(outcome.diagnostics.elapsedMs, 122'000);
}

TEST_F(SolverSearchTest, ASeedIsProbedWithDoublingStrides) {
  struct Case {
    const char* name;
    double seed;
    std::optional<double> lowerAnchor;
    std::optional<double> upperAnchor;
    std::vector<double> candidates;
  };
  // Distances from the seed double from 1 step, or from the anchor's distance. From 3000 they are
  // 1, 2, 4, 8 and 16 steps, reaching 4600; with an anchor at 3500 they are 5, 10 and 20, reaching
  // 5000. The last feasible and first infeasible probes are then bisected. An anchor at the seed
  // or on its wrong side is ignored, which gives the same sequence as no anchor.
  const Case cases[] = {
      {"feasible seed", 3000, std::nullopt, std::nullopt, {3000, 3100, 3200, 3400, 3800, 4600, 4200, 4400, 4300}},
      {"upper anchor", 3000, std::nullopt, 3500, {3000, 3500, 4000, 5000, 4500, 4200, 4300, 4400}},
      {"upper anchor at the seed", 3000, std::nullopt, 3000, {3000, 3100, 3200, 3400, 3800, 4600, 4200, 4400, 4300}},
      {"upper anchor below the seed", 3000, std::nullopt, 2500, {3000, 3100, 3200, 3400, 3800, 4600, 4200, 4400, 4300}},
      {"lower anchor", 9000, 8000, std::nullopt, {9000, 8000, 7000, 5000, 1000, 3000, 4000, 4500, 4200, 4300, 4400}},
      {"lower anchor above the seed",
       9000,
       9500,
       std::nullopt,
       {9000, 8900, 8800, 8600, 8200, 7400, 5800, 2600, 4200, 5000, 4600, 4400, 4300}},
  };
  for (const Case& c : cases) {
    // This simulator would otherwise get a pre-solve. The first trace entry being a direction
    // probe shows that a given seed takes its place.
    FakeEvaluator seeded{upTo4321, SolverSimulator::historicalBlockBootstrap};
    SolverValueCache cache;
    const SolverSearchOutcome outcome = SolverSearch(SolverSearchInputs{.grid = SolverGrid(dollars),
                                                                        .evaluator = seeded,
                                                                        .seedCandidate = c.seed,
                                                                        .valueCache = cache,
                                                                        .lowerAnchor = c.lowerAnchor,
                                                                        .upperAnchor = c.upperAnchor})
                                            .run();
    EXPECT_EQ(outcome.status, SolverStatus::solved) << c.name;
    EXPECT_EQ(outcome.answer, 4300.0) << c.name;
    EXPECT_EQ(traceCandidates(outcome), c.candidates) << c.name;
    EXPECT_EQ(outcome.trace.front().stage, SolverStage::directionProbe) << c.name;
    EXPECT_EQ(outcome.trace[1].stage, SolverStage::expand) << c.name;
  }
}

TEST_F(SolverSearchTest, ASeedAtTheEndOfTheGridSettlesAfterOneEvaluation) {
  struct Case {
    double seed;
    bool feasible;
    SolverStatus status;
    std::optional<double> answer;
  };
  // There is no candidate above a feasible 15000 and none below an infeasible 0, so a single probe
  // decides the status.
  for (const Case& c : {Case{15000, true, SolverStatus::feasibleAtBound, 15000.0},
                        Case{0, false, SolverStatus::infeasibleEverywhere, std::nullopt}}) {
    FakeEvaluator seeded{[&](double) { return c.feasible; }};
    SolverValueCache cache;
    const SolverSearchOutcome outcome =
        SolverSearch(
            SolverSearchInputs{
                .grid = SolverGrid(dollars), .evaluator = seeded, .seedCandidate = c.seed, .valueCache = cache})
            .run();
    EXPECT_EQ(outcome.status, c.status) << c.seed;
    EXPECT_EQ(outcome.answer, c.answer) << c.seed;
    EXPECT_EQ(seeded.evaluated, (std::vector<std::pair<double, SolverStage>>{{c.seed, SolverStage::directionProbe}}))
        << c.seed;
  }
}

TEST_F(SolverSearchTest, AnInfeasibleSeedProbedDownToTheFirstCandidateIsInfeasibleEverywhere) {
  evaluator.feasibleAt = [](double) { return false; };
  SolverSearchInputs seeded = inputs();
  seeded.seedCandidate = 1000;
  const SolverSearchOutcome outcome = search(std::move(seeded));

  EXPECT_EQ(outcome.status, SolverStatus::infeasibleEverywhere);
  // From index 10 the distances 1, 2, 4 and 8 reach index 2. The next, 16, would leave the grid
  // and is cut to index 0, so the first candidate is tested before the pass gives up.
  EXPECT_EQ(traceCandidates(outcome), (std::vector<double>{1000, 900, 800, 600, 200, 0}));
  EXPECT_EQ(outcome.answer, std::nullopt);
}

TEST_F(SolverSearchTest, ThePreSolveSeedsTheSearchWithCheapProjections) {
  // A simulator other than the deterministic one turns the pre-solve on, as the options enable it
  // by default.
  evaluator.judgedBy = SolverSimulator::randomAnnualRate;
  const SolverSearchOutcome outcome = search(inputs());

  EXPECT_EQ(outcome.status, SolverStatus::solved);
  EXPECT_EQ(outcome.answer, 4300.0);
  const std::vector<std::pair<double, SolverStage>> expected = {
      {0, SolverStage::preSolve},          {15000, SolverStage::preSolve}, {7500, SolverStage::preSolve},
      {3700, SolverStage::preSolve},       {5600, SolverStage::preSolve},  {4600, SolverStage::preSolve},
      {4100, SolverStage::preSolve},       {4300, SolverStage::preSolve},  {4400, SolverStage::preSolve},
      {4300, SolverStage::directionProbe}, {4400, SolverStage::expand}};
  // The pre-solve makes the full nine-probe bisection and hands its answer, 4300, on as the seed.
  // The real search evaluates 4300 again under its own stage, because a pre-solve outcome does not
  // stand in for a real one, and needs just 4400 to close the bracket.
  EXPECT_EQ(evaluator.evaluated, expected);
  EXPECT_EQ(outcome.trace.size(), expected.size());
  EXPECT_EQ(outcome.trace.back().index, 10);
  // Pre-solve outcomes are neither counted nor shared with later passes.
  EXPECT_EQ(outcome.diagnostics.evaluations, 2);
  EXPECT_EQ(valueCache.size(), 2u);
}

TEST_F(SolverSearchTest, ThePreSolveIsSkippedWhenAskedOrPointless) {
  struct Case {
    const char* name;
    SolverSimulator simulator;
    bool skipPreSolve;
  };
  for (const Case& c : {Case{"deterministic", SolverSimulator::deterministic, false},
                        Case{"skipped", SolverSimulator::historicalBlockBootstrap, true}}) {
    FakeEvaluator judge{upTo4321, c.simulator};
    SolverValueCache cache;
    const SolverSearchOutcome outcome =
        SolverSearch(
            SolverSearchInputs{
                .grid = SolverGrid(dollars), .evaluator = judge, .valueCache = cache, .skipPreSolve = c.skipPreSolve})
            .run();
    // An expand probe of 0 as the very first evaluation rules out both a pre-solve and a seed.
    EXPECT_EQ(judge.evaluated.front(), std::pair(0.0, SolverStage::expand)) << c.name;
    EXPECT_EQ(outcome.diagnostics.evaluations, 9) << c.name;
  }
}

TEST_F(SolverSearchTest, APreSolveWithoutBracketLeavesTheSearchUnseeded) {
  evaluator.judgedBy = SolverSimulator::randomAnnualRate;
  evaluator.feasibleAt = [](double) { return true; };
  const SolverSearchOutcome outcome = search(inputs());

  // The pre-solve finds both ends feasible and so has no boundary to offer as a seed. The real
  // pass then probes the same two ends itself.
  EXPECT_EQ(traceCandidates(outcome), (std::vector<double>{0, 15000, 0, 15000}));
  EXPECT_EQ(outcome.trace[2].stage, SolverStage::expand);
  EXPECT_EQ(outcome.status, SolverStatus::feasibleAtBound);
}

TEST_F(SolverSearchTest, ProgressReportsTheBracketAsItNarrows) {
  SolverSearchInputs seeded = inputs();
  seeded.seedCandidate = 4000;
  seeded.upperAnchor = 4400;
  search(std::move(seeded));

  struct Expected {
    SolverStage stage;
    double candidate;
    bool feasible;
    std::optional<double> bestFeasible;
    std::optional<double> firstInfeasible;
    int64_t remainingGridSteps;
  };
  // While one side of the bracket is unknown, the remaining steps are the whole grid of 151
  // candidates. Afterwards they are the candidates strictly between the sides: indexes 40 and 44
  // leave 3, 42 and 44 leave 1, 43 and 44 leave 0.
  const Expected expected[] = {
      {SolverStage::directionProbe, 4000, true, 4000, std::nullopt, 151},
      {SolverStage::expand, 4400, false, 4000, 4400, 3},
      {SolverStage::bisect, 4200, true, 4200, 4400, 1},
      {SolverStage::bisect, 4300, true, 4300, 4400, 0},
  };
  // The verification reads the answer from the cache and sends no event, so there are four events
  // for four evaluations.
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    const SolverProgressEvent& event = events[i];
    EXPECT_EQ(event.evaluationIndex, static_cast<int64_t>(i));
    EXPECT_EQ(event.stage, expected[i].stage) << i;
    EXPECT_EQ(event.candidate, expected[i].candidate) << i;
    EXPECT_EQ(event.feasible, expected[i].feasible) << i;
    EXPECT_EQ(event.metrics.size(), 1u) << i;
    EXPECT_EQ(event.bestFeasible, expected[i].bestFeasible) << i;
    EXPECT_EQ(event.firstInfeasible, expected[i].firstInfeasible) << i;
    EXPECT_EQ(event.remainingGridSteps, expected[i].remainingGridSteps) << i;
    EXPECT_FALSE(event.provisional) << i;
  }
}

TEST_F(SolverSearchTest, ProgressIsProvisionalUntilAFeasibleCandidateIsKnown) {
  SolverSearchInputs seeded = inputs();
  seeded.seedCandidate = 9000;
  seeded.lowerAnchor = 8000;
  search(std::move(seeded));

  ASSERT_GE(events.size(), 5u);
  // The probes 9000, 8000, 7000 and 5000 all fail, each moving the infeasible side down while the
  // feasible side stays unknown.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(events[i].provisional) << i;
    EXPECT_EQ(events[i].bestFeasible, std::nullopt) << i;
    EXPECT_EQ(events[i].firstInfeasible, events[i].candidate) << i;
    EXPECT_EQ(events[i].remainingGridSteps, 151) << i;
  }
  // 1000 is feasible, 5000 the lowest infeasible candidate so far.
  EXPECT_FALSE(events[4].provisional);
  EXPECT_EQ(events[4].bestFeasible, 1000.0);
  EXPECT_EQ(events[4].firstInfeasible, 5000.0);
  // Indexes 10 and 50 have 39 candidates strictly between them.
  EXPECT_EQ(events[4].remainingGridSteps, 39);
}

TEST_F(SolverSearchTest, ALaterPassReusesTheSharedValueCache) {
  search(inputs());
  const size_t evaluationsOfFirstPass = evaluator.evaluated.size();
  events.clear();
  const SolverSearchOutcome second = search(inputs());

  EXPECT_EQ(evaluator.evaluated.size(), evaluationsOfFirstPass);
  EXPECT_EQ(second.status, SolverStatus::solved);
  EXPECT_EQ(second.answer, 4300.0);
  EXPECT_EQ(second.bracket, (SolverBracket{4300.0, 4400.0}));
  // Cached outcomes still move the bracket, as the complete bracket above shows, but they add no
  // trace entry and send no progress event.
  EXPECT_TRUE(second.trace.empty());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(second.diagnostics.evaluations, 0);
  // Nine hits replay the first pass's probes and the tenth is the verification of the answer.
  EXPECT_EQ(second.diagnostics.cacheHits, 10);
}

TEST_F(SolverSearchTest, ACandidateThatCannotBeEvaluatedLeavesTheSearch) {
  evaluator.afterEvaluation = [](size_t evaluations) {
    // Throws during the probe of the upper end, when 0 already has an outcome. The search must
    // pass the exception on instead of returning a partial result.
    if (evaluations == 2) throw SolverCandidateEvaluationException(15000, SolverStage::expand, "boom");
  };
  EXPECT_THROW(search(inputs()), SolverCandidateEvaluationException);
}

TEST_F(SolverSearchTest, ASearchRunsOnce) {
  SolverSearch once(inputs());
  once.run();
  EXPECT_THROW(once.run(), StateError);
}

}  // namespace
}  // namespace kestrova::engine
