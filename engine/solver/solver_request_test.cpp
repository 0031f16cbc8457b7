/*
 * Pins down which requests validate accepts, which it refuses, and the exact message for each
 * refusal. Most tests start from one valid request and apply a small change to it, so a row shows
 * the effect of that change alone; a fake variable supplies the answers that a real one would
 * compute. The rejecting table follows the order of the checks in validate, and the accepting
 * table covers the neighbouring values that must still pass. Separate tests cover copying, the
 * JSON text of the request, its evaluation settings and its options, and the options' own seed
 * check.
 */
#include "engine/solver/solver_request.h"

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/date_time.h"
#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// A variable whose own answers each test sets, so the request's checks can be seen around it.
struct FakeVariableSettings {
  SolverVariableType type = SolverVariableType::monthlySpending;
  // Clearing this turns off minFeasible only; the fake supports maxFeasible whatever the setting.
  bool supportsMinFeasible = true;
  std::optional<double> annualStandardDeviation;
  // This flag fails the first step of validate and the next one fails the last, so together they
  // can frame every check in between.
  bool failsOwnChecks = false;
  bool failsAgainstPlan = false;
};

// Stands in for a real variable with canned answers. The methods that validate and toJson reach
// follow the settings, while the search methods return just enough to satisfy the interface.
class FakeVariable : public SolverVariable {
 public:
  explicit FakeVariable(FakeVariableSettings settings) : settings_(settings) {}

  SolverVariableType type() const override { return settings_.type; }
  const SolverDomain& domain() const override { return domain_; }
  SolverMutation apply(const SolverMutationContext& context, double) const override { return {context.plan, {}}; }
  void validate(std::string_view label) const override {
    // The label is put into the message so that a test can see which label the request passed
    // down.
    if (settings_.failsOwnChecks) throw ArgumentError(std::string(label) + ".domain.min must be finite, got NaN");
  }
  void validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                           const std::optional<UserAccountContext>& userContext) const override {
    if (!settings_.failsAgainstPlan) return;
    // The user count goes into the message, and the plan id below, so one string proves that both
    // arguments arrived.
    const std::string household =
        userContext ? " for " + std::to_string(userContext->users.size()) + " users" : " without a household";
    throw ArgumentError(std::string(label) + " does not fit plan " + plan->id + household);
  }
  SolverDomain automaticInitialDomain(const SolverMutationContext&) const override { return domain_; }
  std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext&, SolverDomainEdge) const override {
    return std::nullopt;
  }
  // Copies the fake as it is and ignores the domain it is given, so it must not be used to test a
  // change of domain.
  SolverVariablePtr withDomain(const SolverDomain&) const override { return std::make_shared<FakeVariable>(*this); }
  bool supportsObjective(SolverObjective objective) const override {
    return objective == SolverObjective::maxFeasible || settings_.supportsMinFeasible;
  }
  // Writes the type alone, which keeps the expected JSON of the request short and free of variable
  // details.
  Json toJson() const override { return Json{{"type", jsonName(settings_.type)}}; }
  std::optional<double> annualStandardDeviation() const override { return settings_.annualStandardDeviation; }

 private:
  FakeVariableSettings settings_;
  SolverDomain domain_{1000, 9000, 500, "$/month"};
};

SolverVariablePtr fakeVariable(FakeVariableSettings settings = {}) {
  return std::make_shared<FakeVariable>(settings);
}

// Builds the one variable type that the simulator checks treat specially. The deviation is an
// argument because its presence decides the outcome: random markets require it, while infer and
// deterministic refuse it.
SolverVariablePtr returnVariable(std::optional<double> annualStandardDeviation) {
  return fakeVariable(
      {.type = SolverVariableType::totalStockReturn, .annualStandardDeviation = annualStandardDeviation});
}

// A spending question under random markets that passes every check.
SolverRequest validRequest() {
  // The plan source, objective and options keep their defaults, so there is no seed and the
  // objective is maxFeasible. Rows that set minFeasible or a seed do so themselves.
  SolverRequest request;
  request.variable = fakeVariable();
  // This constraint reads a distribution, so a row that switches to the deterministic simulator
  // has to replace it or be refused because of it.
  request.constraints = {MinSuccessRate{"success", 0.9}};
  request.evaluation.simulator = SolverSimulator::randomAnnualRate;
  // The same number of runs is used when no count is given, so the seed limit for 500 runs serves
  // both cases.
  request.evaluation.runCount = 500;
  request.evaluation.criteria = {SimulationCriterionConfig{"funds", SimulationCriterionType::neverOutOfFunds}};
  return request;
}

FinancialPlanPtr samplePlan() {
  // Fixed UTC dates keep the plan independent of the clock and time zone, and the id turns up in
  // the messages of the plan check.
  return std::make_shared<const FinancialPlan>(
      FinancialPlan::empty("plan-7", "Retire at 60", DateTime::utc(2026, 1, 1), DateTime::utc(2070, 12, 31)));
}

// Run indexes start at zero, so 500 runs take 499 strides. The limit for 600 runs is lower by 100
// strides, which is 104858300.
constexpr int64_t largestSafeSeed = 9'223'372'036'331'532'890;        // 2^63 - 1 - 499 * 1048583
constexpr int64_t largestSafeSeedFor600 = 9'223'372'036'226'674'590;  // 2^63 - 1 - 599 * 1048583

// Begins with the closing bracket because each row ends its own text with the run count, either a
// number or null.
const std::string fidelityTail =
    "). Reduced-fidelity search is not implemented: a lower run count is a different function over a smaller "
    "sample of the same paths, so candidates evaluated at different run counts cannot be compared.";

// One row of either table: a label, a change made to a fresh valid request, and the expected
// message. Accepting rows leave the message empty, since nothing reads it.
struct RequestCase {
  const char* what;
  std::function<void(SolverRequest&)> change;
  std::string message;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the output
// would be raw bytes instead of the label.
std::ostream& operator<<(std::ostream& out, const RequestCase& row) {
  return out << row.what;
}

class SolverRequestRejectsTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(SolverRequestRejectsTest, WithTheFirstFailedChecksMessage) {
  // Built anew for each row, so a change cannot carry over into the next one.
  SolverRequest request = validRequest();
  GetParam().change(request);
  try {
    request.validate(samplePlan(), std::nullopt);
    // Reached only if validate returns. Without it, a request that was wrongly accepted would pass
    // the test unnoticed.
    FAIL() << "accepted";
  } catch (const ArgumentError& error) {
    // The full text is compared, so rewording a message in validate means updating its row here.
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// Most rows also break a later check, to show the earlier one is reported.
INSTANTIATE_TEST_SUITE_P(
    Requests, SolverRequestRejectsTest,
    ::testing::Values(
        RequestCase{"variable's own check before the objective",
                    [](SolverRequest& r) {
                      // Both the variable's own check and the objective check would fail; the
                      // expected text belongs to the first.
                      r.variable = fakeVariable({.supportsMinFeasible = false, .failsOwnChecks = true});
                      r.objective = SolverObjective::minFeasible;
                    },
                    "solver.variable.domain.min must be finite, got NaN"},
        RequestCase{"objective before options and constraints",
                    [](SolverRequest& r) {
                      r.variable = fakeVariable({.supportsMinFeasible = false});
                      r.objective = SolverObjective::minFeasible;
                      // The negative seed and the missing constraints would each be refused later,
                      // so this row fixes the objective ahead of both.
                      r.options.baseSeed = -1;
                      r.constraints.clear();
                    },
                    "solver.variable monthlySpending does not support the minFeasible objective"},
        RequestCase{"negative seed before constraints, with the options message",
                    [](SolverRequest& r) {
                      // The options refuse a negative seed themselves, so the message is theirs
                      // and not the one about a seed being too large for the run count.
                      r.options.baseSeed = -1;
                      r.constraints.clear();
                    },
                    "solver.options.baseSeed must be non-negative, got -1"},
        RequestCase{
            "no constraints before no criteria",
            [](SolverRequest& r) {
              // With both lists empty, only the constraints are reported, because they are checked
              // before the criteria.
              r.constraints.clear();
              r.evaluation.criteria.clear();
            },
            "solver.constraints must contain at least one constraint; with none, every candidate is feasible and "
            "the answer is the domain bound"},
        RequestCase{
            "constraints in list order",
            [](SolverRequest& r) {
              // The first constraint is valid, so the loop has to go on to the second. That one
              // stops it at 0.69, just under the 70% minimum, and the third is never reached.
              r.constraints = {ProjectionNeverDepletes{"survives"}, MinSuccessRate{"low", 0.69},
                               MinSuccessRate{"impossible", 1.5}};
            },
            "solver.constraints[low].threshold is 69.0%, below the minimum of 70%. A plan that succeeds less "
            "often than that carries too much risk to put a single spending or retirement figure against: the "
            "answer would describe a coin flip rather than a plan. Raise the bar, or ask a different question."},
        RequestCase{"no criteria before run count",
                    [](SolverRequest& r) {
                      r.evaluation.criteria.clear();
                      // Zero runs would fail the very next check, which shows that the criteria
                      // are looked at first.
                      r.evaluation.runCount = 0;
                    },
                    "solver.evaluation.criteria must be non-empty"},
        RequestCase{"run count of zero", [](SolverRequest& r) { r.evaluation.runCount = 0; },
                    "solver.evaluation.runCount must be positive, got 0"},
        RequestCase{"negative run count before fidelity",
                    [](SolverRequest& r) {
                      r.evaluation.runCount = -3;
                      // 500 also differs from -3, so checking fidelity first would give a mismatch
                      // message instead.
                      r.evaluation.searchRunCount = 500;
                    },
                    "solver.evaluation.runCount must be positive, got -3"},
        RequestCase{"run count above what a simulation runs, before fidelity",
                    [](SolverRequest& r) {
                      // One above the limit. The accepting table holds the matching 100000, so the
                      // two rows together fix the bound as inclusive.
                      r.evaluation.runCount = 100'001;
                      r.evaluation.searchRunCount = 500;
                    },
                    "solver.evaluation.runCount must be at most 100000, got 100001"},
        RequestCase{"no parallel worker, before fidelity",
                    [](SolverRequest& r) {
                      r.evaluation.parallelism = 0;
                      // 250 differs from the 500 runs of the valid request, so the fidelity check
                      // would fail too if it were reached.
                      r.evaluation.searchRunCount = 250;
                    },
                    "solver.evaluation.parallelism must be positive, got 0"},
        RequestCase{"negative parallelism", [](SolverRequest& r) { r.evaluation.parallelism = -2; },
                    "solver.evaluation.parallelism must be positive, got -2"},
        RequestCase{
            "search run count without a run count",
            [](SolverRequest& r) {
              // With the run count unset, any search count is a mismatch, and the message has to
              // print null where the number would be.
              r.evaluation.runCount.reset();
              r.evaluation.searchRunCount = 250;
            },
            "solver.evaluation.searchRunCount (250) must equal solver.evaluation.runCount (null" + fidelityTail},
        RequestCase{"verify run count below the run count",
                    [](SolverRequest& r) {
                      // The search count matches, so its check passes and the verify count is the
                      // one reported.
                      r.evaluation.searchRunCount = 500;
                      r.evaluation.verifyRunCount = 250;
                    },
                    "solver.evaluation.verifyRunCount (250) must equal solver.evaluation.runCount (500" + fidelityTail},
        RequestCase{"search run count before verify run count",
                    [](SolverRequest& r) {
                      // Both counts differ from 500 and only the search count is named, which
                      // fixes the order of the two calls.
                      r.evaluation.searchRunCount = 100;
                      r.evaluation.verifyRunCount = 250;
                    },
                    "solver.evaluation.searchRunCount (100) must equal solver.evaluation.runCount (500" + fidelityTail},
        RequestCase{"fidelity before the simulator",
                    [](SolverRequest& r) {
                      r.evaluation.verifyRunCount = 250;
                      // A return variable under resampled history is refused as well, but only in
                      // the simulator check that follows the fidelity check.
                      r.evaluation.simulator = SolverSimulator::historicalBlockBootstrap;
                      r.variable = returnVariable(0.15);
                    },
                    "solver.evaluation.verifyRunCount (250) must equal solver.evaluation.runCount (500" + fidelityTail},
        RequestCase{"infer with a standard deviation, before the distribution row",
                    [](SolverRequest& r) {
                      // The success rate of the valid request is still there, so both infer checks
                      // would fail. The deviation is tested first and decides the message.
                      r.evaluation.simulator = SolverSimulator::infer;
                      r.variable = returnVariable(0.15);
                    },
                    "solver.variable.annualStandardDeviation is only used by randomAnnualRate. Set "
                    "solver.evaluation.simulator explicitly to randomAnnualRate."},
        RequestCase{"infer for a required return judged by success rate",
                    [](SolverRequest& r) {
                      r.evaluation.simulator = SolverSimulator::infer;
                      // Without a deviation the first infer check passes, which leaves the
                      // distribution check to refuse the request.
                      r.variable = returnVariable(std::nullopt);
                      // The success rate is second in the list, so needsDistribution has to look
                      // past the projection constraint to find it.
                      r.constraints = {ProjectionNeverDepletes{"survives"}, MinSuccessRate{"success", 0.9}};
                    },
                    "solver.evaluation.simulator cannot be inferred for a distribution-backed rate solve: infer would "
                    "choose historicalBlockBootstrap, where the return variable has nothing to bind to. Use "
                    "randomAnnualRate and select solver.variable.annualStandardDeviation."},
        RequestCase{
            "deterministic with a standard deviation, before the success-rate row",
            [](SolverRequest& r) {
              r.evaluation.simulator = SolverSimulator::deterministic;
              // The valid request still asks for a success rate, which deterministic refuses too;
              // the deviation is checked before the constraints are read.
              r.variable = returnVariable(0.15);
            },
            "solver.variable.annualStandardDeviation is ignored by a deterministic projection. Remove it or use "
            "randomAnnualRate."},
        RequestCase{
            "deterministic names the first success-rate constraint",
            [](SolverRequest& r) {
              r.evaluation.simulator = SolverSimulator::deterministic;
              // The projection constraint is skipped and the first success rate is named, although
              // the second would be refused as well. The threshold 1.0 is printed with its
              // decimal.
              r.constraints = {ProjectionNeverDepletes{"survives"}, MinSuccessRate{"certain", 1.0},
                               MinSuccessRate{"likely", 0.8}};
            },
            "solver.evaluation.simulator is deterministic, but constraint \"certain\" asks for a success rate of "
            "1.0. MinSuccessRate describes a distribution of simulated paths; one deterministic projection would "
            "answer a different question. Use ProjectionNeverDepletes for a projection-only survival check."},
        RequestCase{
            "random markets for a return without volatility",
            [](SolverRequest& r) { r.variable = returnVariable(std::nullopt); },
            "solver.variable.annualStandardDeviation is required for an rate solve under randomAnnualRate. It is "
            "the annual volatility held fixed while the solver varies the mean."},
        RequestCase{
            "resampled history for a return",
            [](SolverRequest& r) {
              r.evaluation.simulator = SolverSimulator::historicalBlockBootstrap;
              // The deviation is given to show that it does not help: this simulator refuses a
              // return variable either way.
              r.variable = returnVariable(0.15);
              // This seed is too large for 500 runs, so the row also shows that the simulator is
              // checked before the seed.
              r.options.baseSeed = std::numeric_limits<int64_t>::max();
            },
            "solver.evaluation.simulator is historicalBlockBootstrap, which sources returns from market history, "
            "so solver.variable has nothing to bind to. Solve for a required return under randomAnnualRate or "
            "deterministic."},
        RequestCase{
            "seed one past the last safe one, before the plan check",
            [](SolverRequest& r) {
              // The last of the 500 seeds would be exactly 2^63, one more than a signed 64-bit
              // integer can hold.
              r.options.baseSeed = largestSafeSeed + 1;
              // The plan check would fail too; getting the seed message shows that the plan check
              // runs last.
              r.variable = fakeVariable({.failsAgainstPlan = true});
            },
            "solver.options.baseSeed (9223372036331532891) is too large for a run count of 500: per-run seeds are "
            "baseSeed + 1048583 * runIndex, and the last one would leave 63-bit range. The engine would silently "
            "fall back to unseeded runs, which re-randomise between candidates and break the search. Use a "
            "smaller seed."},
        RequestCase{
            "largest seed", [](SolverRequest& r) { r.options.baseSeed = std::numeric_limits<int64_t>::max(); },
            "solver.options.baseSeed (9223372036854775807) is too large for a run count of 500: per-run seeds are "
            "baseSeed + 1048583 * runIndex, and the last one would leave 63-bit range. The engine would silently "
            "fall back to unseeded runs, which re-randomise between candidates and break the search. Use a "
            "smaller seed."},
        RequestCase{
            "seed safe for 500 runs when candidates run 600",
            [](SolverRequest& r) {
              r.evaluation.runCount = 600;
              // Exactly at the limit for 500 runs, but 600 runs add 599 strides and overshoot by
              // 104858300. The check must therefore use the request's run count and not a fixed
              // 500.
              r.options.baseSeed = largestSafeSeed;
            },
            "solver.options.baseSeed (9223372036331532890) is too large for a run count of 600: per-run seeds are "
            "baseSeed + 1048583 * runIndex, and the last one would leave 63-bit range. The engine would silently "
            "fall back to unseeded runs, which re-randomise between candidates and break the search. Use a "
            "smaller seed."},
        RequestCase{
            "seed one past the last safe one for 600 runs",
            [](SolverRequest& r) {
              r.evaluation.runCount = 600;
              // One above the limit for 600 runs, which shows that the bound follows the run count
              // to the exact value.
              r.options.baseSeed = largestSafeSeedFor600 + 1;
            },
            "solver.options.baseSeed (9223372036226674591) is too large for a run count of 600: per-run seeds are "
            "baseSeed + 1048583 * runIndex, and the last one would leave 63-bit range. The engine would silently "
            "fall back to unseeded runs, which re-randomise between candidates and break the search. Use a "
            "smaller seed."},
        RequestCase{
            "seed one past the last safe one without a run count, which runs 500",
            [](SolverRequest& r) {
              // The message still names 500 runs: the seed check uses the count that candidates
              // really make, not the unset field.
              r.evaluation.runCount.reset();
              r.options.baseSeed = largestSafeSeed + 1;
            },
            "solver.options.baseSeed (9223372036331532891) is too large for a run count of 500: per-run seeds are "
            "baseSeed + 1048583 * runIndex, and the last one would leave 63-bit range. The engine would silently "
            "fall back to unseeded runs, which re-randomise between candidates and break the search. Use a "
            "smaller seed."},
        RequestCase{"variable against the plan",
                    [](SolverRequest& r) { r.variable = fakeVariable({.failsAgainstPlan = true}); },
                    "solver.variable does not fit plan plan-7 without a household"}));

// The counterpart of the rejecting suite. It uses the same row type, so a limit can be tested from
// both sides.
class SolverRequestAcceptsTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(SolverRequestAcceptsTest, PassesEveryCheck) {
  SolverRequest request = validRequest();
  GetParam().change(request);
  // Any exception fails the row, not only an ArgumentError.
  EXPECT_NO_THROW(request.validate(samplePlan(), std::nullopt));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SolverRequestAcceptsTest,
    ::testing::Values(RequestCase{"as built", [](SolverRequest&) {}},
                      RequestCase{"minimising a variable that supports it",
                                  [](SolverRequest& r) { r.objective = SolverObjective::minFeasible; }},
                      RequestCase{"lowest and highest thresholds",
                                  [](SolverRequest& r) {
                                    // Both ends are inclusive: 0.7 passes here while 0.69 is
                                    // refused in the other table, and 1.0 is still a valid
                                    // threshold.
                                    r.constraints = {MinSuccessRate{"low", 0.7}, MinSuccessRate{"high", 1.0}};
                                  }},
                      RequestCase{"no run counts at all", [](SolverRequest& r) { r.evaluation.runCount.reset(); }},
                      RequestCase{"search and verify run counts equal to the run count",
                                  [](SolverRequest& r) {
                                    // Giving these counts is allowed as long as they equal the run
                                    // count; only a difference is refused.
                                    r.evaluation.searchRunCount = 500;
                                    r.evaluation.verifyRunCount = 500;
                                  }},
                      RequestCase{"deterministic projection check",
                                  [](SolverRequest& r) {
                                    r.evaluation.simulator = SolverSimulator::deterministic;
                                    // Replaces the success rate of the valid request, which a
                                    // single projection could not answer.
                                    r.constraints = {ProjectionNeverDepletes{"survives"}};
                                  }},
                      RequestCase{"deterministic required return without volatility",
                                  [](SolverRequest& r) {
                                    r.evaluation.simulator = SolverSimulator::deterministic;
                                    // The deviation has to be absent here, the reverse of random
                                    // markets, where a return variable without one is refused.
                                    r.variable = returnVariable(std::nullopt);
                                    r.constraints = {ProjectionNeverDepletes{"survives"}};
                                  }},
                      RequestCase{"inferred required return with a projection check",
                                  [](SolverRequest& r) {
                                    r.evaluation.simulator = SolverSimulator::infer;
                                    r.variable = returnVariable(std::nullopt);
                                    // With no success rate in the list, needsDistribution is
                                    // false, so infer is allowed for a return variable.
                                    r.constraints = {ProjectionNeverDepletes{"survives"}};
                                  }},
                      RequestCase{"inferred spending with a success rate",
                                  [](SolverRequest& r) { r.evaluation.simulator = SolverSimulator::infer; }},
                      RequestCase{"random-market required return with volatility",
                                  [](SolverRequest& r) { r.variable = returnVariable(0.15); }},
                      RequestCase{
                          "resampled-history spending",
                          [](SolverRequest& r) { r.evaluation.simulator = SolverSimulator::historicalBlockBootstrap; }},
                      RequestCase{"seed zero", [](SolverRequest& r) { r.options.baseSeed = 0; }},
                      RequestCase{"last safe seed", [](SolverRequest& r) { r.options.baseSeed = largestSafeSeed; }},
                      RequestCase{"largest run count and one worker",
                                  [](SolverRequest& r) {
                                    // The upper limit for runs and the lower limit for workers
                                    // both pass. No seed is set, so the seed check returns at
                                    // once.
                                    r.evaluation.runCount = 100'000;
                                    r.evaluation.parallelism = 1;
                                  }},
                      RequestCase{"last safe seed for 600 runs",
                                  [](SolverRequest& r) {
                                    r.evaluation.runCount = 600;
                                    // Equal to the limit for 600 runs; one more is refused in the
                                    // other table.
                                    r.options.baseSeed = largestSafeSeedFor600;
                                  }},
                      RequestCase{"last safe seed for a single run", [](SolverRequest& r) {
                                    r.evaluation.runCount = 1;
                                    // A single run uses index 0, so no stride is added and even
                                    // the largest 64-bit value stays in range.
                                    r.options.baseSeed = std::numeric_limits<int64_t>::max();
                                  }}));

TEST(SolverRequestTest, HandsThePlanAndHouseholdToTheVariable) {
  SolverRequest request = validRequest();
  // The fake reports its arguments only by throwing, so this test needs a failure to see what was
  // passed.
  request.variable = fakeVariable({.failsAgainstPlan = true});
  // Two users give a count that differs from the text for a missing household, which is what the
  // tables use.
  const UserAccountContext couple{.users = {{.id = "a", .birthYear = 1968}, {.id = "b", .birthYear = 1970}}};
  try {
    request.validate(samplePlan(), couple);
    FAIL() << "accepted";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()), "solver.variable does not fit plan plan-7 for 2 users");
  }
}

TEST(SolverRequestTest, NeedsADistributionOnlyWithASuccessRateConstraint) {
  SolverRequest request = validRequest();
  // Replaces the whole list, since the valid request starts with a success rate.
  request.constraints = {ProjectionNeverDepletes{"survives"}};
  EXPECT_FALSE(request.needsDistribution());
  // Added after the projection constraint, so one match anywhere in the list is enough to change
  // the answer.
  request.constraints.push_back(MinSuccessRate{"success", 0.9});
  EXPECT_TRUE(request.needsDistribution());
}

TEST(SolverRequestTest, CopyWithReplacesTheVariableAndOptionsOnly) {
  // Kept const, and compared again at the end, to show that copying leaves the source as it was.
  const SolverRequest request = validRequest();
  const SolverVariablePtr retirement = fakeVariable({.type = SolverVariableType::retirementDate});

  const SolverRequest sameOptions = request.copyWith(retirement);
  // Compares pointers: the copy holds the very object it was given, not a clone of it.
  EXPECT_EQ(sameOptions.variable, retirement);
  // The options are compared through their JSON, so the equality covers the fields that are
  // written.
  EXPECT_EQ(sameOptions.options.toJson(), request.options.toJson());
  EXPECT_EQ(sameOptions.constraints.size(), 1U);
  EXPECT_EQ(sameOptions.evaluation.toJson(), request.evaluation.toJson());

  // Only the seed differs in the new options, so an unchanged maxEvaluations shows that the rest
  // came along.
  const SolverRequest seeded = request.copyWith(retirement, request.options.copyWith(77));
  EXPECT_EQ(seeded.options.baseSeed, 77);
  EXPECT_EQ(seeded.options.maxEvaluations, request.options.maxEvaluations);
  // The source request must still have no seed after the seeded copy was made.
  EXPECT_EQ(request.options.baseSeed, std::nullopt);
  EXPECT_EQ(request.variable->type(), SolverVariableType::monthlySpending);
}

TEST(SolverRequestTest, WritesItsSixPartsInOrder) {
  SolverRequest request = validRequest();
  request.constraints.push_back(ProjectionNeverDepletes{"survives"});
  // Both counts are set here yet missing from the expected text, because the settings leave them
  // out when written.
  request.evaluation.searchRunCount = 500;
  request.evaluation.verifyRunCount = 500;
  // Comparing the dumped string fixes the order of the keys as well as their values. The absent
  // baseSeed and determineDomainAutomatically show that unset options are left out.
  EXPECT_EQ(request.toJson().dump(),
            R"({"planSource":{"type":"existingPlan"},"objective":"maxFeasible",)"
            R"("variable":{"type":"monthlySpending"},)"
            R"("constraints":[{"id":"success","type":"minSuccessRate","threshold":0.9},)"
            R"({"id":"survives","type":"projectionNeverDepletes"}],)"
            R"("evaluation":{"simulator":"randomAnnualRate","runCount":500,)"
            R"("criteria":[{"id":"funds","type":"neverOutOfFunds"}],)"
            R"("percentiles":[10.0,25.0,50.0,75.0,90.0],"precision":{"mode":"real"},"parallelism":2,)"
            R"("measureAchievedSuccessRate":true,"enablePerPathPruning":false},)"
            R"("options":{"useDeterministicPreSolve":true,"maxEvaluations":24,"wallClockBudgetMs":120000,)"
            R"("verifyNeighbour":true,"neighbourReportRadius":2}})");
}

TEST(SolverEvaluationSettingsTest, WritesParametersWhenGivenAndNeverTheSearchOrVerifyCounts) {
  SolverEvaluationSettings evaluation;
  evaluation.simulator = SolverSimulator::historicalBlockBootstrap;
  // The parameters appear in the output only because they are given; the request test above leaves
  // them unset and has no such key.
  evaluation.simulatorParams = Json{{"blockLength", 5}};
  // No runCount is set, so none of the three run counts may appear in the text.
  evaluation.searchRunCount = 200;
  evaluation.verifyRunCount = 200;
  evaluation.criteria = {SimulationCriterionConfig{"floor", SimulationCriterionType::minFinalNetWorth,
                                                   Json{{"minimumFinalNetWorth", 100000}}}};
  evaluation.percentiles = {50.0};
  // The interval form adds a month count beside its mode, while the default precision writes the
  // mode alone.
  evaluation.precision = PlanExecutionPrecision::interval(3);
  evaluation.parallelism = 4;
  EXPECT_EQ(evaluation.toJson().dump(),
            R"({"simulator":"historicalBlockBootstrap","simulatorParams":{"blockLength":5},)"
            R"("criteria":[{"id":"floor","type":"minFinalNetWorth","params":{"minimumFinalNetWorth":100000}}],)"
            R"("percentiles":[50.0],"precision":{"mode":"interval","intervalMonths":3},"parallelism":4,)"
            R"("measureAchievedSuccessRate":true,"enablePerPathPruning":false})");
}

TEST(SolverSearchOptionsTest, WritesTheAutomaticDomainAndSeedOnlyWhenSet) {
  SolverSearchOptions options;
  options.determineDomainAutomatically = true;
  // This and the values below differ from the defaults seen in the request's JSON, so a field that
  // was ignored when writing would show up.
  options.useDeterministicPreSolve = false;
  options.maxEvaluations = 10;
  // Set in seconds but written in milliseconds, so 90 has to come out as 90000.
  options.wallClockBudget = std::chrono::seconds(90);
  options.baseSeed = 42;
  options.verifyNeighbour = false;
  options.neighbourReportRadius = 1;
  EXPECT_EQ(options.toJson().dump(),
            R"({"determineDomainAutomatically":true,"useDeterministicPreSolve":false,"maxEvaluations":10,)"
            R"("wallClockBudgetMs":90000,"baseSeed":42,"verifyNeighbour":false,"neighbourReportRadius":1})");
}

TEST(SolverSearchOptionsTest, RejectsANegativeSeedUnderItsLabel) {
  SolverSearchOptions options;
  options.baseSeed = -5;
  try {
    // The label differs from the one a request passes, which proves that the message prefix comes
    // from the argument.
    options.validate("answers.options");
    FAIL() << "accepted";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()), "answers.options.baseSeed must be non-negative, got -5");
  }
  // Zero is the smallest seed allowed, so the bound excludes only negative values.
  EXPECT_NO_THROW(options.copyWith(0).validate("answers.options"));
  // Passing no seed has to clear the -5; keeping it would make validate throw. This differs from
  // copying a request, where leaving the options out keeps the old ones.
  EXPECT_NO_THROW(options.copyWith(std::nullopt).validate("answers.options"));
}

}  // namespace
}  // namespace kestrova::engine
