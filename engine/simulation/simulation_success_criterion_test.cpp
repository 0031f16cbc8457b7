/*
 * Tests the month count, the rules for a criterion's parameters, the building of criteria and the
 * verdict of each kind. The runs are made by hand from terminal figures, so no projection is
 * executed. Most tests walk a table of cases and print the case's text on a mismatch. Exact JSON
 * dumps then pin the details a verdict carries.
 */
#include "engine/simulation/simulation_success_criterion.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/simulation/elapsed_months_inclusive.h"

namespace kestrova::engine {
namespace {

// These two dates lie 58 calendar months apart with both ends counted: 4 years give 48, March to
// December adds 9, and the starting month adds 1.
const DateTime runStart = DateTime::utc(2026, 3, 15);
const DateTime runEnd = DateTime::utc(2030, 12, 31);

// A run that kept no records: its terminal figures answer every question.
PlanProjectionRun runEndingAt(std::optional<DateTime> last, int64_t periods, double netWorth, double adjusted) {
  // The dates are the same for every run, so whether one counts as aborted depends on the snapshot
  // time and the figures passed in.
  return PlanProjectionRun{.baseSnapshot = FinancialSnapshot{.date = runStart},
                           .startDate = runStart,
                           .endDate = runEnd,
                           .runDate = runStart,
                           .terminalPeriodCount = periods,
                           .terminalNetWorth = netWorth,
                           .terminalNetWorthInflationAdjusted = adjusted,
                           .terminalSnapshotTime = last};
}

// The id "floor" reappears in the expected messages as simulation.criteria[floor].
SimulationCriterionConfig minimumConfig(Json params) {
  return {.id = "floor", .type = SimulationCriterionType::minFinalNetWorth, .params = std::move(params)};
}

// Returns an empty string when validation passes, which lets a table hold valid and invalid cases
// alike. An exception of another type is not caught here and fails the test.
std::string validationMessage(const SimulationCriterionConfig& config) {
  try {
    config.validate();
  } catch (const ArgumentError& error) {
    return error.what();
  }
  return {};
}

TEST(ElapsedMonthsInclusiveTest, CountsCalendarMonthsAtBothEnds) {
  struct Case {
    DateTime from, to;
    int64_t months;
  };
  // Days within a month do not matter: 31 March back to 1 March is still 1, while 31 December to 1
  // January touches two months and gives 2. An end in the month before the start gives 0.
  const Case cases[] = {
      {DateTime::utc(2026, 3, 31), DateTime::utc(2026, 3, 1), 1},
      {DateTime::utc(2026, 1, 1), DateTime::utc(2026, 12, 31), 12},
      {DateTime::utc(2026, 12, 31), DateTime::utc(2027, 1, 1), 2},
      {DateTime::utc(2026, 3, 15), DateTime::utc(2030, 12, 31), 58},
      {DateTime::utc(2026, 3, 1), DateTime::utc(2026, 2, 28), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(elapsedMonthsInclusive(c.from, c.to), c.months)
        << c.from.toIso8601String() << " " << c.to.toIso8601String();
  }
}

TEST(SimulationCriterionConfigTest, MinimumAndBasisRules) {
  struct Case {
    const char* params;
    const char* message;  // empty when valid
  };
  // The minimum is accepted under either of two keys, and a null under both counts as missing.
  // Zero is a valid minimum, so presence is what is tested, not the value.
  const Case cases[] = {
      {R"({"minFinalNetWorth": 500})", ""},
      {R"({"minimumFinalNetWorth": 0, "basis": "inflationAdjusted"})", ""},
      {R"({"minimumFinalNetWorth": 0, "basis": "real"})",
       "Unknown simulation.criteria[floor].params.basis: real. Expected one of inflationAdjusted, nominal"},
      {R"({"minimumFinalNetWorth": 0, "basis": 1})",
       "simulation.criteria[floor].params.basis must be a string, got number"},
      {R"({"basis": "nominal"})", "simulation.criteria[floor] (minFinalNetWorth) requires params.minimumFinalNetWorth"},
      {R"({"minimumFinalNetWorth": null, "minFinalNetWorth": null})",
       "simulation.criteria[floor] (minFinalNetWorth) requires params.minimumFinalNetWorth"},
  };
  for (const auto& c : cases) EXPECT_EQ(validationMessage(minimumConfig(Json::parse(c.params))), c.message) << c.params;

  // The first key wins over the alternative one; a missing basis is nominal.
  const auto both = minimumConfig(Json{{"minimumFinalNetWorth", 100}, {"minFinalNetWorth", 500}});
  EXPECT_EQ(both.minimumFinalNetWorth(), 100.0);
  EXPECT_EQ(both.netWorthBasis(), SimulationRunRankingBasis::nominal);

  // Only a document built in code can hold a minimum that is not finite.
  EXPECT_EQ(validationMessage(minimumConfig(Json{{"minimumFinalNetWorth", std::numeric_limits<double>::infinity()}})),
            "simulation.criteria[floor].params.minimumFinalNetWorth must be finite, got Infinity");
  // The message names minimumFinalNetWorth even though the value was given under the alternative
  // key.
  EXPECT_EQ(validationMessage(minimumConfig(Json{{"minFinalNetWorth", std::nan("")}})),
            "simulation.criteria[floor].params.minimumFinalNetWorth must be finite, got NaN");

  // Never out of funds reads no parameters.
  EXPECT_EQ(validationMessage({.id = "funds", .params = Json{{"basis", 1}}}), "");
}

TEST(SimulationSuccessCriterionTest, BuildsOneCriterionPerConfigurationInOrder) {
  // The first configuration sets no type and so relies on the default, which builds the criterion
  // that reads no parameters; its odd basis must therefore do no harm.
  const auto criteria = buildSimulationCriteria({
      {.id = "funds", .params = Json{{"basis", "ignored"}}},
      minimumConfig(Json{{"minFinalNetWorth", 500}, {"basis", "inflationAdjusted"}}),
  });
  // An assertion rather than an expectation, since the lines below index both elements.
  ASSERT_EQ(criteria.size(), 2u);
  EXPECT_EQ(criterionId(criteria[0]), "funds");
  EXPECT_TRUE(std::holds_alternative<NeverOutOfFundsCriterion>(criteria[0]));
  const auto* minimum = std::get_if<MinFinalNetWorthCriterion>(&criteria[1]);
  // Stops the test here if the second criterion is of the wrong kind, before the pointer is
  // dereferenced.
  ASSERT_NE(minimum, nullptr);
  EXPECT_EQ(minimum->minimumFinalNetWorth, 500.0);
  EXPECT_EQ(minimum->basis, SimulationRunRankingBasis::inflationAdjusted);

  // Empty parameters hold no minimum, so the build throws instead of returning a partial list.
  EXPECT_THROW(buildSimulationCriteria({minimumConfig(Json::object())}), ArgumentError);
}

TEST(SimulationSuccessCriterionTest, NeverOutOfFundsNeedsTheEndDateAndAPositiveNetWorth) {
  struct Case {
    const char* what;
    std::optional<DateTime> last;
    double netWorth;
    bool passed;
  };
  // Each failing case breaks one condition only: a net worth of exactly 0 is not positive, a last
  // snapshot of 2029-12-31 falls short of the 2030-12-31 end, and a missing snapshot time means
  // the end was not reached.
  const Case cases[] = {
      {"reached the end", runEnd, 1500.5, true},
      {"reached the end with nothing", runEnd, 0, false},
      {"stopped a year early", DateTime::utc(2029, 12, 31), 1500.5, false},
      {"no record at all", std::nullopt, 1500.5, false},
  };
  for (const auto& c : cases) {
    // The period count and the adjusted figure stay fixed, so only the snapshot time and the
    // nominal net worth can change the verdict.
    const PlanProjectionRun run = runEndingAt(c.last, 5, c.netWorth, 1000);
    const auto result = evaluate(NeverOutOfFundsCriterion{"funds"}, {run});
    EXPECT_EQ(result.criterionId, "funds") << c.what;
    EXPECT_EQ(result.passed, c.passed) << c.what;
    EXPECT_EQ(result.reason,
              c.passed ? std::nullopt : std::optional<std::string>("run_aborted_or_non_positive_final_net_worth"))
        << c.what;
  }

  // Comparing the dumped text checks the order of the keys as well as their values.
  const PlanProjectionRun reached = runEndingAt(runEnd, 5, 1500.5, 1000);
  EXPECT_EQ(evaluate(NeverOutOfFundsCriterion{"funds"}, {reached}).details.dump(),
            R"({"abortedInTheMiddle":false,"lastSnapshotDate":"2030-12-31T00:00:00.000Z","snapshotCount":5,)"
            R"("finalNetWorth":1500.5,"elapsedMonths":58})");
  // With no snapshot time the date is written as null and the months as 0, so the keys stay the
  // same as for a recorded run.
  const PlanProjectionRun unrecorded = runEndingAt(std::nullopt, 0, 0, 0);
  EXPECT_EQ(
      evaluate(NeverOutOfFundsCriterion{"funds"}, {unrecorded}).details.dump(),
      R"({"abortedInTheMiddle":true,"lastSnapshotDate":null,"snapshotCount":0,"finalNetWorth":0.0,"elapsedMonths":0})");
}

TEST(SimulationSuccessCriterionTest, MinimumFinalNetWorthOnEachBasis) {
  struct Case {
    const char* what;
    int64_t periods;
    double nominal, adjusted, minimum;
    SimulationRunRankingBasis basis;
    bool passed;
  };
  const double nan = std::nan("");
  // Reaching the minimum exactly passes, as 500 against 500 does. The cases with no period fail
  // even with a minimum of -1e9, and so does a net worth that is not a number, because every
  // ordered comparison with it is false.
  const Case cases[] = {
      {"nominal at the minimum", 3, 500, 400, 500, SimulationRunRankingBasis::nominal, true},
      {"adjusted below it", 3, 500, 400, 500, SimulationRunRankingBasis::inflationAdjusted, false},
      {"adjusted above it", 3, 500, 600, 500, SimulationRunRankingBasis::inflationAdjusted, true},
      {"no period, minimum 0", 0, 500, 400, 0, SimulationRunRankingBasis::nominal, false},
      {"no period, minimum below 0", 0, 500, 400, -1e9, SimulationRunRankingBasis::nominal, false},
      {"net worth not a number", 3, nan, 400, -1e9, SimulationRunRankingBasis::nominal, false},
  };
  for (const auto& c : cases) {
    const PlanProjectionRun run = runEndingAt(runEnd, c.periods, c.nominal, c.adjusted);
    const auto result = evaluate(MinFinalNetWorthCriterion{"floor", c.minimum, c.basis}, {run});
    EXPECT_EQ(result.passed, c.passed) << c.what;
    EXPECT_EQ(result.reason, c.passed ? std::nullopt : std::optional<std::string>("final_net_worth_below_minimum"))
        << c.what;
  }

  // Nominal 500 and adjusted 400 differ, so the 400.0 in the dump proves that the details report
  // the figure on the chosen basis.
  const PlanProjectionRun run = runEndingAt(runEnd, 3, 500, 400);
  EXPECT_EQ(evaluate(MinFinalNetWorthCriterion{"floor", 450, SimulationRunRankingBasis::inflationAdjusted}, {run})
                .details.dump(),
            R"({"finalNetWorth":400.0,"minimumFinalNetWorth":450.0,"basis":"inflationAdjusted"})");
}

}  // namespace
}  // namespace kestrova::engine
