/*
 * Words a simulation's success rate against the target and counts the runs behind it. The verdict
 * tries its cases in order and returns at the first that holds: no runs, runs with errors, no
 * success, target reached, just under it, below it. The rate, successes and total come from the
 * stored metrics, while errors, depletions and years are counted from the run results.
 */
#include "ui/text/simulation_verdict.h"

#include <algorithm>
#include <string>

#include "app/shaping/formatting.h"
#include "engine/base/numbers.h"
#include "engine/simulation/simulation_run_ranking.h"

namespace kestrova::ui {
namespace {

// Takes the first date at hand: the terminating event, then the last snapshot, then endedAt, which
// needs no check.
int64_t runEndYear(const engine::SimulationRunResult& run) {
  if (run.terminationEventTime) return run.terminationEventTime->year();
  if (run.lastSnapshotDate) return run.lastSnapshotDate->year();
  return run.endedAt.year();
}

}  // namespace

int64_t erroredRunCount(const engine::SimulationResult& result) {
  // A run counts once, however many of its criteria carry this reason.
  return std::ranges::count_if(result.runResults, [](const engine::SimulationRunResult& run) {
    return std::ranges::any_of(run.criterionResults,
                               [](const auto& criterion) { return criterion.reason == "run_exception"; });
  });
}

int64_t depletedRunCount(const engine::SimulationResult& result) {
  return std::ranges::count_if(result.runResults, engine::simulationRunRanOutOfFunds);
}

std::optional<int64_t> earliestDepletionYear(const engine::SimulationResult& result) {
  std::optional<int64_t> earliest;
  for (const auto& run : result.runResults) {
    if (!engine::simulationRunRanOutOfFunds(run)) continue;
    const int64_t year = runEndYear(run);
    if (!earliest || year < *earliest) earliest = year;
  }
  return earliest;
}

app::Verdict simulationVerdictFor(const engine::SimulationResult* result, double target) {
  using app::VerdictTone;
  // The lines below read through the pointer, so null has to return here.
  if (result == nullptr || result->metrics.totalRuns == 0) {
    return {"Run a simulation to see how often this plan survives.", std::nullopt, VerdictTone::neutral};
  }
  const auto& metrics = result->metrics;
  const double rate = metrics.successRate;
  // Rounding matters because the product can fall just short of a whole number: 0.29 * 100 is
  // slightly under 29 in a double and would be cut to 28.
  const std::string targetText = std::to_string(engine::roundToInt64(target * 100)) + "%";
  const std::string runs = app::describeRunCount(*result);
  const auto earliest = earliestDepletionYear(*result);
  const std::string depletion = earliest ? " · earliest depletion " + std::to_string(*earliest) : "";
  const std::string rateOfRuns = app::formatPercent(rate) + " of " + runs;

  // A rate over runs that failed with an error says nothing about the plan.
  if (const int64_t errored = erroredRunCount(*result); errored > 0) {
    return {"This simulation has no success rate: some of its runs failed with an error.",
            std::to_string(errored) + " of " + runs + " failed with an error", VerdictTone::neutral};
  }

  // Comes before the target check, since with a target of 0 a rate of 0 would otherwise count as
  // clearing it.
  if (metrics.successCount == 0) {
    return {"No tested future leaves this plan with money at the end.", "0% of " + runs + depletion,
            VerdictTone::negative};
  }
  if (rate >= target) {
    return {"This plan clears your " + targetText + " target.", rateOfRuns + " still had money at the end" + depletion,
            VerdictTone::positive};
  }
  // Less than half a percentage point under the target is close: for 0.9 a rate of 0.897 is, 0.89
  // is not.
  if (rate > target - 0.005) {
    return {"Close to your " + targetText + " target.", rateOfRuns + depletion, VerdictTone::caution};
  }
  const int64_t depleted = depletedRunCount(*result);
  std::string headline = "Below your " + targetText + " target.";
  // The odds are given only when fewer than half of the runs are depleted, and the test for zero
  // keeps the division valid. With 100 runs, 30 depleted give 3.33 and so "about 1 in 3"; 50
  // depleted keep the plain headline.
  if (depleted > 0 && 2 * depleted < metrics.totalRuns) {
    const int64_t oneIn = engine::roundToInt64(static_cast<double>(metrics.totalRuns) / static_cast<double>(depleted));
    headline =
        "Below your " + targetText + " target — about 1 in " + std::to_string(oneIn) + " futures run out of money.";
  }
  return {headline, rateOfRuns + depletion, VerdictTone::caution};
}

}  // namespace kestrova::ui
