/*
 * Checks the JSON form of the solver result records by comparing exact dumped text, reading it
 * back and feeding in bad values. The text comparisons fix key order, number format and which keys
 * are left out, so reordering a toJson breaks them. The round trips rely on the defaulted equality
 * of the records, which covers each member. The refusal tests separate a TypeError, for a value of
 * the wrong kind, from an ArgumentError, whose full message is compared.
 */
#include "engine/solver/solver_result_records.h"

#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Shared by the summary and iteration tests. It has no reason, and the expected texts accordingly
// carry no reason key.
const SolverConstraintResult rateBelowThreshold{.constraintId = "rate",
                                                .type = SolverConstraintType::minSuccessRate,
                                                .satisfied = false,
                                                .observed = 0.8,
                                                .threshold = 0.9,
                                                .reason = std::nullopt};

TEST(SolverBracketTest, WritesOnlyTheEndsItHas) {
  EXPECT_EQ(SolverBracket{}.toJson().dump(), "{}");
  EXPECT_EQ((SolverBracket{.lastFeasible = std::nullopt, .firstInfeasible = 4200.5}).toJson().dump(),
            R"({"firstInfeasible":4200.5})");
  // The ends are doubles, so 4000 is written as 4000.0 even though it is whole.
  EXPECT_EQ((SolverBracket{.lastFeasible = 4000, .firstInfeasible = 4200.5}).toJson().dump(),
            R"({"lastFeasible":4000.0,"firstInfeasible":4200.5})");
}

TEST(SolverBracketTest, ReadsEndsAsRealsAndRefusesText) {
  // The integer 4000 is read as a real, and null leaves the end unset just as a missing key would.
  EXPECT_EQ(SolverBracket::fromJson(Json{{"lastFeasible", 4000}, {"firstInfeasible", nullptr}}),
            (SolverBracket{.lastFeasible = 4000.0, .firstInfeasible = std::nullopt}));
  // Text is not converted, even when it spells a number.
  EXPECT_THROW(SolverBracket::fromJson(Json{{"firstInfeasible", "4200"}}), TypeError);
}

// The metrics are given with successRate before medianFinalNetWorth, which is not alphabetical, so
// a map that sorts its keys would fail here.
TEST(SolverEvaluationSummaryTest, WritesEveryKeyInOrderAndKeepsTheMetricsOrder) {
  const SolverEvaluationSummary summary{.candidate = 5000,
                                        .feasible = true,
                                        .metrics = {{"successRate", 0.95}, {"medianFinalNetWorth", 120000.5}},
                                        .constraintResults = {rateBelowThreshold}};
  EXPECT_EQ(summary.toJson().dump(),
            R"({"candidate":5000.0,"feasible":true,"metrics":{"successRate":0.95,"medianFinalNetWorth":120000.5},)"
            R"("constraintResults":[{"constraintId":"rate","type":"minSuccessRate","satisfied":false,)"
            R"("observed":0.8,"threshold":0.9}]})");
  EXPECT_EQ(SolverEvaluationSummary::fromJson(summary.toJson()), summary);
  // A default summary still writes all four keys, with {} and [] for the empty containers.
  EXPECT_EQ(SolverEvaluationSummary{}.toJson().dump(),
            R"({"candidate":0.0,"feasible":false,"metrics":{},"constraintResults":[]})");
}

// An array in place of the metrics map and text in place of the list are both dropped without an
// error. The candidate beside them is still read, and the missing feasible becomes false.
TEST(SolverEvaluationSummaryTest, IgnoresMetricsAndConstraintResultsOfAnotherKind) {
  const auto summary = SolverEvaluationSummary::fromJson(
      Json{{"candidate", 12}, {"metrics", Json::array({1, 2})}, {"constraintResults", "none"}});
  EXPECT_EQ(summary,
            (SolverEvaluationSummary{.candidate = 12.0, .feasible = false, .metrics = {}, .constraintResults = {}}));
}

// The counterpart of the test above: once the container has the right kind, its contents are
// checked. A null metric is refused, not read as 0 or skipped.
TEST(SolverEvaluationSummaryTest, RefusesBadMetricValuesAndBadConstraintResults) {
  EXPECT_THROW(SolverEvaluationSummary::fromJson(Json{{"metrics", {{"successRate", nullptr}}}}), TypeError);
  EXPECT_THROW(SolverEvaluationSummary::fromJson(Json{{"metrics", {{"successRate", "0.9"}}}}), TypeError);
  // The number 1 does not count as true.
  EXPECT_THROW(SolverEvaluationSummary::fromJson(Json{{"feasible", 1}}), TypeError);

  // The messages quote the offending element, text without its quotation marks and an array as
  // JSON.
  const std::pair<Json, const char*> badResults[] = {
      {Json::array({"rate"}), "Expected an object but got: rate"},
      {Json::array({Json::array()}), "Expected an object but got: []"},
      // A null element reads as an empty object, which names no type.
      {Json::array({nullptr}), "solver.constraints[].type is required"},
  };
  for (const auto& [results, message] : badResults) {
    EXPECT_THAT(
        [&] {
          SolverEvaluationSummary::fromJson(Json{{"constraintResults", results}});
        },
        ThrowsMessage<ArgumentError>(StrEq(message)))
        << results.dump();
  }
}

// The index of 3 and the elapsed 41 are integers and are written without a decimal point, unlike
// the candidate.
TEST(SolverIterationTest, WritesEveryKeyInOrderAndReadsItBack) {
  const SolverIteration iteration{.index = 3,
                                  .candidate = 4500.25,
                                  .feasible = false,
                                  .stage = SolverStage::bisect,
                                  .metrics = {{"successRate", 0.8}},
                                  .constraintResults = {rateBelowThreshold},
                                  .elapsedMs = 41};
  EXPECT_EQ(iteration.toJson().dump(),
            R"({"index":3,"candidate":4500.25,"feasible":false,"stage":"bisect","metrics":{"successRate":0.8},)"
            R"("constraintResults":[{"constraintId":"rate","type":"minSuccessRate","satisfied":false,)"
            R"("observed":0.8,"threshold":0.9}],"elapsedMs":41})");
  EXPECT_EQ(SolverIteration::fromJson(iteration.toJson()), iteration);
}

TEST(SolverIterationTest, CutsWholeNumbersTowardZero) {
  // Cutting -7.9 gives -7, where rounding down would give -8, so the negative value tells the two
  // apart. The stage is there only because reading fails without one.
  const auto iteration = SolverIteration::fromJson(Json{{"index", 2.9}, {"stage", "expand"}, {"elapsedMs", -7.9}});
  EXPECT_EQ(iteration.index, 2);
  EXPECT_EQ(iteration.elapsedMs, -7);
}

// Null and the number 1 get the same message as a missing key. Only text that names no stage is
// reported as unknown.
TEST(SolverIterationTest, RefusesAMissingOrUnknownStage) {
  const std::pair<Json, const char*> cases[] = {
      {Json::object(), "solverIteration.stage is required"},
      {Json{{"stage", nullptr}}, "solverIteration.stage is required"},
      {Json{{"stage", 1}}, "solverIteration.stage is required"},
      {Json{{"stage", "search"}}, "Unknown solverIteration.stage: search"},
  };
  for (const auto& [document, message] : cases) {
    // The document is added to the failure output, because the cases share one assertion and could
    // not be told apart otherwise.
    EXPECT_THAT([&] { SolverIteration::fromJson(document); }, ThrowsMessage<ArgumentError>(StrEq(message)))
        << document.dump();
  }
}

TEST(SolverDiagnosticsTest, WritesTheBaseSeedOnlyWhenPresent) {
  SolverDiagnostics diagnostics{.evaluations = 12,
                                .cacheHits = 3,
                                .elapsedMs = 950,
                                .baseSeed = 42,
                                .perPathPruningApplied = true,
                                .executedRuns = 6000};
  EXPECT_EQ(diagnostics.toJson().dump(),
            R"({"evaluations":12,"cacheHits":3,"elapsedMs":950,"baseSeed":42,"perPathPruningApplied":true,)"
            R"("executedRuns":6000})");
  EXPECT_EQ(SolverDiagnostics::fromJson(diagnostics.toJson()), diagnostics);
  // Clearing the seed must remove its key altogether, not write null, and leave the other keys in
  // their places.
  diagnostics.baseSeed.reset();
  EXPECT_EQ(diagnostics.toJson().dump(),
            R"({"evaluations":12,"cacheHits":3,"elapsedMs":950,"perPathPruningApplied":true,"executedRuns":6000})");
}

TEST(SolverDiagnosticsTest, MissingCountersReadAsZeroAndNumbersAreCut) {
  // Equality with a default record also shows that the absent seed stays unset and does not become
  // 0.
  EXPECT_EQ(SolverDiagnostics::fromJson(Json::object()), SolverDiagnostics{});
  // The seed is cut like the counters, so 9.99 gives 9. An unset optional would not equal 9, so
  // this also proves that a seed was read.
  EXPECT_EQ(SolverDiagnostics::fromJson(Json{{"baseSeed", 9.99}, {"evaluations", 4.5}}).baseSeed, 9);
  EXPECT_THROW(SolverDiagnostics::fromJson(Json{{"cacheHits", "3"}}), TypeError);
  // As with feasible above, 0 is not accepted as false.
  EXPECT_THROW(SolverDiagnostics::fromJson(Json{{"perPathPruningApplied", 0}}), TypeError);
}

TEST(ResolvedSolverAssumptionsTest, WritesDeviationsAndSimulatorParamsOnlyWhenNotEmpty) {
  ResolvedSolverAssumptions assumptions{.minSuccessRate = 0.9,
                                        .rates = {{"capitalGrowthRate", 0.06}, {"inflation", 0.025}},
                                        .standardDeviations = {},
                                        .simulatorParams = Json::object()};
  // Both empty members leave no key, while rates keeps the order in which it was filled.
  EXPECT_EQ(assumptions.toJson().dump(),
            R"({"minSuccessRate":0.9,"rates":{"capitalGrowthRate":0.06,"inflation":0.025}})");

  assumptions.standardDeviations = {{"capitalGrowthRate", 0.15}};
  // The two column names in braces form an array, because they are plain strings and not key and
  // value pairs. The nested array shows that parameters are carried through whatever their shape.
  assumptions.simulatorParams = Json{{"blockLength", 5}, {"columns", {"sp500", "bond_10y"}}};
  EXPECT_EQ(assumptions.toJson().dump(),
            R"({"minSuccessRate":0.9,"rates":{"capitalGrowthRate":0.06,"inflation":0.025},)"
            R"("standardDeviations":{"capitalGrowthRate":0.15},)"
            R"("simulatorParams":{"blockLength":5,"columns":["sp500","bond_10y"]}})");
  EXPECT_EQ(ResolvedSolverAssumptions::fromJson(assumptions.toJson()), assumptions);
}

TEST(ResolvedSolverAssumptionsTest, ReadsAbsentValuesAsEmptyAndRefusesParamsThatAreNoObject) {
  // An explicit null gives the same record as an empty document, with simulatorParams as an empty
  // object and not null.
  EXPECT_EQ(ResolvedSolverAssumptions::fromJson(Json{{"simulatorParams", nullptr}}), ResolvedSolverAssumptions{});
  EXPECT_THAT(
      [] {
        ResolvedSolverAssumptions::fromJson(Json{{"simulatorParams", "fast"}});
      },
      ThrowsMessage<ArgumentError>(StrEq("Expected an object but got: fast")));
  // An array is refused like text, since only an object or null is accepted here.
  EXPECT_THAT(
      [] {
        ResolvedSolverAssumptions::fromJson(Json{{"simulatorParams", Json::array({1})}});
      },
      ThrowsMessage<ArgumentError>(StrEq("Expected an object but got: [1]")));
  // A boolean is not taken as a rate of 1.
  EXPECT_THROW(ResolvedSolverAssumptions::fromJson(Json{{"rates", {{"inflation", true}}}}), TypeError);
}

}  // namespace
}  // namespace kestrova::engine
