/*
 * Checks the rows and snapshots of the plan impact comparison without running a projection or a
 * simulation. Most cases feed handmade snapshots and failure flags to buildImpactDeltas and then
 * look at rows by position: 0 is net worth, 3 is survival, and the simulation rows start at 4. The
 * rest cover the fallback between median percentiles and the rows that are made without snapshots.
 */
#include "app/state/simulation/plan_impact_delta.h"

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

using Status = PlanImpactMetricStatus;

TEST(PlanImpactDeltas, EachSideOfAFailureNamesItsOwnMessage) {
  struct Case {
    PlanImpactFailures failures;
    std::optional<std::string> projectionMessage;
    std::optional<std::string> simulationMessage;
  };
  // The cases cover no failure, one failed side in either comparison, and a mix in which both
  // projections but only the saved simulation failed. The mix shows that each comparison picks its
  // message from its own two flags.
  const std::vector<Case> cases{
      {{}, std::nullopt, std::nullopt},
      {{.savedProjection = true}, "The saved plan comparison is unavailable. Please try again.", std::nullopt},
      {{.draftSimulation = true}, std::nullopt, "The updated plan comparison is unavailable. Please try again."},
      {{.savedProjection = true, .draftProjection = true, .savedSimulation = true},
       "Saved and updated plan comparisons are unavailable. Please try again.",
       "The saved plan comparison is unavailable. Please try again."},
  };
  for (const Case& c : cases) {
    // Default snapshots are enough, since messages and statuses depend on the failure flags alone.
    const PlanImpactDeltas rows = buildImpactDeltas({}, {}, c.failures);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].label);
      // Rows 0 to 3 belong to the projection and rows 4 and 5 to the simulation.
      const auto& expected = i < 4 ? c.projectionMessage : c.simulationMessage;
      EXPECT_EQ(rows[i].message, expected);
      // No expected message means that no run of that comparison failed, so the row must be
      // available.
      EXPECT_EQ(rows[i].status, expected ? Status::failed : Status::available);
    }
  }
}

// A failed run takes away only its own side's figures: the side that ran keeps them.
TEST(PlanImpactDeltas, AFailedSideLosesItsFiguresAndTheOtherKeepsThem) {
  // Today's and future net worth differ on purpose, so that a mix-up of the two fields would show.
  // The same snapshot serves both sides, and only the failure flags tell them apart.
  const PlanImpactSnapshot ran{.finalNetWorthInflationAdjusted = 1'000'000,
                               .finalNetWorth = 2'000'000,
                               .projectionSurvives = true,
                               .simulationSuccessRate = 0.8};
  struct Side {
    std::optional<double> value;
    std::optional<double> futureValue;
    std::string text;
  };
  // The text is the one made from today's money, with the decimal that doubleText adds to a whole
  // number.
  const Side figures{1'000'000, 2'000'000, "1000000.0"};
  const Side failed{std::nullopt, std::nullopt, "Failed"};
  struct Case {
    const char* name;
    PlanImpactFailures failures;
    Side saved;
    Side draft;
  };
  const std::vector<Case> cases{
      {"draft failed", {.draftProjection = true}, figures, failed},
      {"saved plan failed", {.savedProjection = true}, failed, figures},
      {"both failed", {.savedProjection = true, .draftProjection = true}, failed, failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanImpactDeltas rows = buildImpactDeltas(ran, ran, c.failures);
    const PlanImpactMetricDelta& netWorth = rows[0];
    EXPECT_EQ(netWorth.status, Status::failed);
    // Both sides hold the same figures, so the delta would be 0 if it were kept; it must be empty
    // in all three cases.
    EXPECT_EQ(netWorth.delta, std::nullopt);
    EXPECT_EQ(netWorth.savedValue, c.saved.value);
    EXPECT_EQ(netWorth.savedFutureValue, c.saved.futureValue);
    EXPECT_EQ(netWorth.savedText, c.saved.text);
    EXPECT_EQ(netWorth.draftValue, c.draft.value);
    EXPECT_EQ(netWorth.draftFutureValue, c.draft.futureValue);
    EXPECT_EQ(netWorth.draftText, c.draft.text);
    const PlanImpactMetricDelta& survival = rows[3];
    // The survival row has no values to check, so its texts follow the net worth expectation: a
    // side with figures there must still say how the plan ends.
    EXPECT_EQ(survival.savedText, c.saved.value ? "Survives" : "Failed");
    EXPECT_EQ(survival.draftText, c.draft.value ? "Survives" : "Failed");
    // The simulation ran on both sides.
    EXPECT_EQ(rows[4].status, Status::available);
    EXPECT_EQ(rows[4].savedValue, 0.8);
  }
  // Both sides failed: the same rows as a comparison that failed as a whole, but for the message.
  PlanImpactDeltas bothFailed = buildImpactDeltas(ran, ran, {.savedProjection = true, .draftProjection = true});
  PlanImpactDeltas whole = failedProjectionImpactDeltas();
  for (auto* rows : {&bothFailed, &whole}) {
    // The built list has six rows and the whole failure four, so both are cut to the projection
    // rows before they are compared.
    rows->resize(4);
    // The wording differs between the two kinds of failure, so it is cleared; the remaining
    // fields, including the empty delta and values, must match exactly.
    for (auto& row : *rows) row.message.reset();
  }
  EXPECT_EQ(bothFailed, whole);
}

TEST(PlanImpactDeltas, SurvivalComparesOutcomesAndHasNoDifferenceWhenTheyDiffer) {
  PlanImpactSnapshot survives;
  survives.projectionSurvives = true;
  // Left at its defaults, where projectionSurvives is false.
  const PlanImpactSnapshot runsOut;

  const PlanImpactMetricDelta same = buildImpactDeltas(survives, survives, {})[3];
  EXPECT_EQ(same.savedText, "Survives");
  // The delta is present and 0 here, which is not the same as the empty delta expected below.
  EXPECT_EQ(same.delta, 0);

  const PlanImpactMetricDelta changed = buildImpactDeltas(runsOut, survives, {})[3];
  EXPECT_EQ(changed.savedText, "Runs out");
  EXPECT_EQ(changed.draftText, "Survives");
  EXPECT_EQ(changed.delta, std::nullopt);
}

// Supplies only a scenario and a run date, so each test adds just the percentile it needs.
engine::SimulationResult emptyResult() {
  return {.scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)};
}

TEST(PlanImpactDeltas, TheMedianFallsBackToTheOtherPercentilesOrZero) {
  engine::SimulationResult nominalOnly = emptyResult();
  nominalOnly.metrics.finalNetWorthPercentiles.insertOrAssign("50", 700.0);
  // Only the nominal median exists, so the adjusted figure must take its 700.
  EXPECT_EQ(simulationImpactSnapshot(nominalOnly).medianFinalNetWorthInflationAdjusted, 700);

  engine::SimulationResult adjustedOnly = emptyResult();
  adjustedOnly.metrics.finalNetWorthInflationAdjustedPercentiles.insertOrAssign("50", 400.0);
  // The opposite direction: only the adjusted median exists, and the nominal figure takes its 400.
  EXPECT_EQ(simulationImpactSnapshot(adjustedOnly).medianFinalNetWorth, 400);

  EXPECT_EQ(simulationImpactSnapshot(emptyResult()).medianFinalNetWorth, 0);
}

TEST(PlanImpactDeltas, PlaceholderAndWholeFailureRows) {
  const PlanImpactDeltas loading = loadingSimulationImpactDeltas();
  ASSERT_EQ(loading.size(), 2u);
  // Index 1 is the second simulation metric, so this checks the order of the rows as well as the
  // label.
  EXPECT_EQ(loading[1].label, "Median simulation net worth");
  EXPECT_EQ(loading[1].status, Status::loading);
  EXPECT_EQ(loading[1].savedText, "--");

  const PlanImpactDeltas failed = failedProjectionImpactDeltas();
  ASSERT_EQ(failed.size(), 4u);
  EXPECT_EQ(failed[3].label, "Projection status");
  EXPECT_EQ(failed[3].draftText, "Failed");
  // This is the message of the whole comparison, which names neither the saved nor the updated
  // plan.
  EXPECT_EQ(failed[3].message, "Projection comparison is unavailable. Please try again.");
}

}  // namespace
}  // namespace kestrova::app
