/*
 * Checks the verdict sentences for a projection and for a simulation, and the run counts behind
 * them, against hand-built engine results. Small builders make runs with a known horizon,
 * depletion year and failure reason; the table tests hand each one to the verdict function and
 * compare headline, detail and tone as one value. The engine itself does not run here. resultOf
 * therefore fills in the metrics, and they do not follow when a test replaces runs afterwards,
 * which some tests rely on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/text/projection_verdict.h"
#include "ui/text/simulation_verdict.h"

namespace kestrova::ui {
namespace {

using app::Verdict;
using app::VerdictTone;
using engine::DateTime;

// Summary i covers the year 2026 + i, so 40 summaries fill the horizon and the last one starts in
// 2065. The status keeps its default, which the cases below expect to read as a plan that lasts.
engine::PlanProjectionRun runTo2065(int summaryCount) {
  engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026, 1, 1),
                                .endDate = DateTime::utc(2065, 12, 31),
                                .runDate = DateTime::utc(2026, 1, 1)};
  for (int i = 0; i < summaryCount; ++i) {
    run.summaries.push_back(engine::ProjectionPeriodSummary{
        .period = engine::Period(DateTime::utc(2026 + i, 1, 1), engine::TimeSpan::year())});
  }
  return run;
}

// Leaving out `stoppedAt` forces the verdict to take the year from the last summary: 5 summaries
// cover 2026 to 2030, so the money runs out in 2030.
engine::PlanProjectionRun stoppedRun(std::optional<DateTime> stoppedAt, int summaryCount) {
  auto run = runTo2065(summaryCount);
  run.status = engine::PlanProjectionStatus::outOfFunds;
  run.stoppedAt = stoppedAt;
  return run;
}

TEST(ProjectionVerdictTest, WordsEachOutcomeOfTheFixedReturnPath) {
  struct Case {
    const char* name;
    std::optional<double> ending;
    engine::PlanProjectionRun run;
    Verdict expected;
  };
  // The shortfall is the horizon year less the depletion year: 2065 - 2058 gives "7 years", 2065 -
  // 2064 the singular "1 year", and 0 the words "just short". A stopped run stays negative even
  // with an ending amount of 10, and without any summary it still differs from a run that has no
  // summaries and did not stop. The amount is shortened, so 2'345'000 reads $2.35M.
  const std::vector<Case> cases = {
      {"stopped years before the horizon",
       std::nullopt,
       stoppedRun(DateTime::utc(2058, 6, 1), 32),
       {"Money runs out in 2058 on this fixed-return path.", "7 years short of the 2065 horizon",
        VerdictTone::negative}},
      {"stopped one year early",
       std::nullopt,
       stoppedRun(DateTime::utc(2064, 3, 1), 38),
       {"Money runs out in 2064 on this fixed-return path.", "1 year short of the 2065 horizon",
        VerdictTone::negative}},
      {"stopped in the horizon year",
       10.0,
       stoppedRun(DateTime::utc(2065, 3, 1), 39),
       {"Money runs out in 2065 on this fixed-return path.", "just short of the 2065 horizon", VerdictTone::negative}},
      {"no stop date falls back to the last summary",
       std::nullopt,
       stoppedRun(std::nullopt, 5),
       {"Money runs out in 2030 on this fixed-return path.", "35 years short of the 2065 horizon",
        VerdictTone::negative}},
      {"stopped before any year",
       std::nullopt,
       stoppedRun(std::nullopt, 0),
       {"Money runs out before the first year completes on this fixed-return path.", std::nullopt,
        VerdictTone::negative}},
      {"no summaries yet",
       5.0,
       runTo2065(0),
       {"Run this plan to see whether the money lasts.", std::nullopt, VerdictTone::neutral}},
      {"lasts with an ending amount",
       2'345'000.0,
       runTo2065(40),
       {"Money lasts through 2065 on this fixed-return path.", "$2.35M left at the end", VerdictTone::positive}},
      {"lasts below zero is still positive",
       -400.0,
       runTo2065(40),
       {"Money lasts through 2065 on this fixed-return path.", "-$400 left at the end", VerdictTone::positive}},
      {"lasts without an ending amount",
       std::nullopt,
       runTo2065(40),
       {"Money lasts through 2065 on this fixed-return path.", std::nullopt, VerdictTone::positive}},
  };
  for (const auto& c : cases) {
    // The name goes into the failure message to tell which row broke; EXPECT_EQ, unlike ASSERT_EQ,
    // lets the remaining rows run.
    EXPECT_EQ(projectionVerdictFor(c.ending, c.run), c.expected) << c.name;
  }
}

engine::SimulationRunResult succeeded(int64_t index) {
  return {.runIndex = index, .success = true, .endedAt = DateTime::utc(2065, 12, 31)};
}

// `endedAt` stays at the 2065 horizon while the event carries the depletion year, so an expected
// 2050 can only be met by reading the event first.
engine::SimulationRunResult ranOut(int64_t index, int year, const char* reason = "insufficient_funds") {
  return {.runIndex = index,
          .success = false,
          .endedAt = DateTime::utc(2065, 12, 31),
          .terminationEventTime = DateTime::utc(year, 7, 1),
          .terminationReason = reason,
          .criterionResults = {{.criterionId = "survival", .passed = false, .reason = reason}}};
}

// `successes` good runs, then one run out of money per year in `depletionYears`, then
// `belowMinimum` runs that failed only the final net worth floor.
engine::SimulationResult resultOf(int successes, const std::vector<int>& depletionYears, int belowMinimum = 0) {
  engine::SimulationResult result{.scenario = engine::SimulationScenario(), .runDate = DateTime::utc(2026)};
  int64_t index = 0;
  for (int i = 0; i < successes; ++i) result.runResults.push_back(succeeded(index++));
  for (int year : depletionYears) result.runResults.push_back(ranOut(index++, year));
  // These runs carry an event in 2060 as well, so only the reason keeps them from counting as
  // depletions; the expected text for them names no depletion year.
  for (int i = 0; i < belowMinimum; ++i) result.runResults.push_back(ranOut(index++, 2060, "minimum_final_net_worth"));
  // After the three loops `index` equals the number of runs: 70 successes, no depletions and 30
  // below the floor give 100.
  result.metrics.totalRuns = index;
  result.metrics.successCount = successes;
  // Without runs the division would be 0 / 0 and give NaN, so the rate is set to 0.
  result.metrics.successRate = index == 0 ? 0.0 : static_cast<double>(successes) / static_cast<double>(index);
  return result;
}

TEST(SimulationVerdictTest, ComparesTheSuccessRateWithTheTarget) {
  // One earlier year sits in the middle of 200 equal ones, so the expected 2049 shows that the
  // earliest year is searched for and not taken from the first failed run.
  std::vector<int> twoHundredFrom2049(200, 2055);
  twoHundredFrom2049[17] = 2049;
  struct Case {
    const char* name;
    engine::SimulationResult result;
    double target;
    Verdict expected;
  };
  // The rows sit on the edges of the wording. Against a 90% target, 89.6% is "close" and 89.0%
  // already "below", while exactly 90.0% clears it. The 1-in figure is total runs over depleted
  // runs, rounded: 1000 / 200 gives 5 and 100 / 11, about 9.09, gives 9. At 600 of 1000 the ratio
  // is below 2 and the clause is left out.
  const std::vector<Case> cases = {
      {"published example: 1 in 5 run out",
       resultOf(800, twoHundredFrom2049),
       0.9,
       {"Below your 90% target — about 1 in 5 futures run out of money.",
        "80.0% of 1000 runs · earliest depletion 2049", VerdictTone::caution}},
      {"0.4 points under the target is close",
       resultOf(896, std::vector<int>(104, 2050)),
       0.9,
       {"Close to your 90% target.", "89.6% of 1000 runs · earliest depletion 2050", VerdictTone::caution}},
      {"one point under is below",
       resultOf(89, std::vector<int>(11, 2050)),
       0.9,
       {"Below your 90% target — about 1 in 9 futures run out of money.", "89.0% of 100 runs · earliest depletion 2050",
        VerdictTone::caution}},
      {"most runs depleted leaves out the 1-in clause",
       resultOf(400, std::vector<int>(600, 2044)),
       0.9,
       {"Below your 90% target.", "40.0% of 1000 runs · earliest depletion 2044", VerdictTone::caution}},
      {"failures only on the floor are not depletions",
       resultOf(70, {}, 30),
       0.85,
       {"Below your 85% target.", "70.0% of 100 runs", VerdictTone::caution}},
      {"at the target clears it",
       resultOf(9, {2070}),
       0.9,
       {"This plan clears your 90% target.", "90.0% of 10 runs still had money at the end · earliest depletion 2070",
        VerdictTone::positive}},
      {"one run is written in the singular",
       resultOf(1, {}),
       0.9,
       {"This plan clears your 90% target.", "100.0% of 1 run still had money at the end", VerdictTone::positive}},
      {"two runs in the plural",
       resultOf(2, {}),
       0.95,
       {"This plan clears your 95% target.", "100.0% of 2 runs still had money at the end", VerdictTone::positive}},
      {"no success at all",
       resultOf(0, {2040, 2038}),
       0.9,
       {"No tested future leaves this plan with money at the end.", "0% of 2 runs · earliest depletion 2038",
        VerdictTone::negative}},
      {"a result without runs",
       resultOf(0, {}),
       0.9,
       {"Run a simulation to see how often this plan survives.", std::nullopt, VerdictTone::neutral}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(simulationVerdictFor(&c.result, c.target), c.expected) << c.name;
  }
  // A missing result and a result without runs lead to the same invitation.
  EXPECT_EQ(simulationVerdictFor(nullptr, 0.9).headline, "Run a simulation to see how often this plan survives.");
}

// The circle shows no rate over errored runs; the verdict says no more than it does.
TEST(SimulationVerdictTest, RunsThatFailedWithAnErrorGiveNoSuccessSentence) {
  // 220 of 250 runs kept their money and 30 failed with an error in the first year: 88% is above
  // an 85% target, yet nothing is known of the 30.
  auto result = resultOf(220, std::vector<int>(30, 2026));
  // Only the reasons change; the metrics still say 220 of 250, or 0.88. A verdict that looked at
  // the rate alone would call this plan cleared.
  for (size_t i = 220; i < result.runResults.size(); ++i) {
    result.runResults[i] = ranOut(static_cast<int64_t>(i), 2026, "run_exception");
  }
  EXPECT_EQ(erroredRunCount(result), 30);
  EXPECT_EQ(simulationVerdictFor(&result, 0.85),
            (Verdict{"This simulation has no success rate: some of its runs failed with an error.",
                     "30 of 250 runs failed with an error", VerdictTone::neutral}));

  // The counterpart with the same 0.88, where the 30 failures are ordinary depletions: without
  // errors the rate counts again and passes 0.85.
  auto clean = resultOf(220, std::vector<int>(30, 2026));
  EXPECT_EQ(erroredRunCount(clean), 0);
  EXPECT_EQ(simulationVerdictFor(&clean, 0.85).tone, VerdictTone::positive);
}

TEST(SimulationVerdictTest, DepletionYearFallsBackFromEventToLastSnapshotToEnd) {
  // Starts with zeroed metrics and then gets its own run list, so the count of 2 below has to come
  // from the runs themselves.
  auto result = resultOf(0, {});
  auto noEvent = ranOut(0, 2050, "run_exception");
  noEvent.terminationEventTime.reset();
  // With no event, the snapshot's 2047 is used before the end date, which still says 2065.
  noEvent.lastSnapshotDate = DateTime::utc(2047, 12, 31);
  auto onlyEnd = ranOut(1, 2050, "run_aborted_or_non_positive_final_net_worth");
  onlyEnd.terminationEventTime.reset();
  // Neither event nor snapshot is set here, so the end date decides; its 2046 is also the smaller
  // of the two years.
  onlyEnd.endedAt = DateTime::utc(2046, 5, 1);
  auto succeededLate = succeeded(2);
  result.runResults = {noEvent, onlyEnd, succeededLate};
  EXPECT_EQ(depletedRunCount(result), 2);
  EXPECT_EQ(earliestDepletionYear(result), 2046);
  // A successful run has an end date too, but it must not be taken for a depletion year.
  result.runResults = {succeededLate};
  EXPECT_EQ(earliestDepletionYear(result), std::nullopt);
}

}  // namespace
}  // namespace kestrova::ui
