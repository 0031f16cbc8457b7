/*
 * Turns a scenario into the list of runs to execute, choosing a path by the scenario's factory
 * type. The run count is checked first or early on each path, the selected indices are worked out,
 * and each index then gets its seed, if the path gives one. Resampled history also passes the
 * shared dataset window to its runs. Seeds that would overflow are an error for resampled history,
 * but make a random scenario fall back to unseeded runs.
 */
#include "engine/simulation/simulation_scenario_factory.h"

#include <fmt/format.h>

#include <string>

#include "engine/base/errors.h"
#include "engine/simulation/elapsed_months_inclusive.h"
#include "engine/simulation/historical_dataset_extent.h"
#include "engine/simulation/simulation_seed_stride.h"
#include "engine/state/date_anchor.h"

namespace kestrova::engine {

namespace {

constexpr int64_t bootstrapVersion = 2;
constexpr int64_t prehistoryMonths = 12;

int64_t requirePositiveRunCount(const SimulationScenario& scenario) {
  if (!scenario.runCount || *scenario.runCount <= 0) {
    throw ArgumentError("simulation.scenario.runCount must be positive for factoryType=" +
                        std::string(jsonName(scenario.factoryType)));
  }
  return *scenario.runCount;
}

// Returns indices in ascending order without sorting, because a std::set iterates in order and
// holds no duplicates. An absent subset means all runs, while an empty one is refused.
std::vector<int64_t> selectedRunIndices(int64_t runCount, const std::optional<std::set<int64_t>>& subset) {
  std::vector<int64_t> indices;
  if (!subset) {
    for (int64_t i = 0; i < runCount; ++i) indices.push_back(i);
    return indices;
  }
  if (subset->empty()) throw ArgumentError("simulation.runIndexSubset must be null or non-empty");
  std::vector<int64_t> outside;
  // Sorts each index into one of two lists so that the error can name all the bad ones. With 5
  // runs, {9, 2, -1, 5, 4} reports -1, 5, 9.
  for (const int64_t index : *subset) (index < 0 || index >= runCount ? outside : indices).push_back(index);
  if (!outside.empty()) {
    throw ArgumentError(
        fmt::format("simulation.runIndexSubset contains indices outside the scenario: {}", fmt::join(outside, ", ")));
  }
  return indices;
}

// Depends on the run's index, not its position in the selection, so a subset reproduces the seeds
// of the full scenario. Callers must rule out overflow first, since signed overflow is undefined;
// index 0 gives the base seed itself.
int64_t seedOfRun(int64_t baseSeed, int64_t runIndex) {
  return baseSeed + runIndex * simulationSeedStride;
}

void requireNonNegativeBaseSeed(int64_t baseSeed) {
  if (baseSeed < 0) throw ArgumentError("simulation baseSeed must be non-negative, got " + std::to_string(baseSeed));
}

std::string beyondRangeMessage(int64_t baseSeed, int64_t runCount) {
  return fmt::format("baseSeed ({}) and runCount ({}) would produce a seed beyond 63-bit range", baseSeed, runCount);
}

std::vector<SimulationRunAssignment> unseededRuns(const std::vector<int64_t>& indices) {
  std::vector<SimulationRunAssignment> assignments;
  for (const int64_t index : indices) assignments.push_back({.runIndex = index});
  return assignments;
}

std::vector<SimulationRunAssignment> buildHistoricalBootstrapRuns(
    std::optional<int64_t> baseSeed, const FinancialPlan& plan, const std::optional<std::set<int64_t>>& runIndexSubset,
    const SimulationScenario& scenario, const HistoricalDatasetFolder& datasets) {
  const SimulationFactoryParams& params = scenario.factoryParams;
  // Dealing out the runs takes a flag of the wrong kind as set; the runs refuse it.
  const bool includeInflation = params.includeInflation().valueOr(true);
  const bool includeCapitalGrowth = params.includeCapitalGrowth().valueOr(true);
  const bool includeBondYield = params.includeBondYield();
  if (!includeInflation && !includeCapitalGrowth && !includeBondYield) {
    throw ArgumentError(
        "historicalBlockBootstrap requires includeInflation, includeCapitalGrowth, and/or includeBondYield to be true");
  }
  // Both end months count, so a plan within one month passes; one that ends in a month before its
  // start does not.
  if (elapsedMonthsInclusive(plan.startDate, plan.endDate) < 1) {
    throw ArgumentError("Plan duration must be positive for simulation");
  }
  const int64_t runCount = requirePositiveRunCount(scenario);

  const HistoricalDatasetExtent extent =
      historicalDatasetExtent(datasets, includeBondYield, includeCapitalGrowth, includeInflation);
  const int64_t datasetMinMonthIndex = calendarMonthIndex(extent.firstMonth.year(), extent.firstMonth.month());
  // The +1 counts both end months: June 1990 is 23885 and December 1991 is 23903, which makes 19.
  // If the datasets do not overlap, the last month lies before the first and the result is 0 or
  // less.
  const int64_t datasetMonths =
      calendarMonthIndex(extent.lastMonth.year(), extent.lastMonth.month()) - datasetMinMonthIndex + 1;
  if (datasetMonths < 1) throw ArgumentError("Historical datasets have no overlapping months");
  const int64_t blockMonths = params.meanBlockMonths().value();

  if (!baseSeed) throw ArgumentError("simulation baseSeed is required for historicalBlockBootstrap");
  requireNonNegativeBaseSeed(*baseSeed);
  // Checked against the full run count even when a subset is given, so a selection of low indices
  // is refused too if the scenario's last seed would not fit.
  if (!seedsFitFrom(*baseSeed, runCount)) throw ArgumentError(beyondRangeMessage(*baseSeed, runCount));

  std::vector<SimulationRunAssignment> assignments;
  for (const int64_t index : selectedRunIndices(runCount, runIndexSubset)) {
    assignments.push_back({.runIndex = index,
                           .seed = seedOfRun(*baseSeed, index),
                           .runParams = Json{{"datasetMinMonthIndex", datasetMinMonthIndex},
                                             {"datasetMonths", datasetMonths},
                                             {"meanBlockMonths", blockMonths},
                                             {"bootstrapVersion", bootstrapVersion},
                                             {"prehistoryMonths", prehistoryMonths}}});
  }
  return assignments;
}

}  // namespace

std::vector<SimulationRunAssignment> SimulationScenarioFactory::buildRunAssignments(
    std::optional<int64_t> baseSeed, const FinancialPlan& plan, const std::optional<std::set<int64_t>>& runIndexSubset,
    const SimulationScenario& scenario, const HistoricalDatasetFolder& datasets) const {
  switch (scenario.factoryType) {
    case SimulationScenarioFactoryType::deterministic:
      return unseededRuns(selectedRunIndices(requirePositiveRunCount(scenario), runIndexSubset));
    // Deterministic runs above ignore the base seed; here it is optional, and for resampled
    // history it is required.
    case SimulationScenarioFactoryType::randomAnnualRate: return buildRandomRuns(baseSeed, runIndexSubset, scenario);
    case SimulationScenarioFactoryType::historicalBlockBootstrap:
      return buildHistoricalBootstrapRuns(baseSeed, plan, runIndexSubset, scenario, datasets);
  }
  // Reached only by an enum value that none of the cases handles.
  throw UnsupportedError("Unknown simulation scenario factory type");
}

std::vector<SimulationRunAssignment> SimulationScenarioFactory::buildRandomRuns(
    std::optional<int64_t> baseSeed, const std::optional<std::set<int64_t>>& runIndexSubset,
    const SimulationScenario& scenario) const {
  const int64_t runCount = requirePositiveRunCount(scenario);
  // A single run takes the base seed as it is: there is no later seed to overflow.
  const bool seeded = baseSeed && (runCount == 1 || keepsRandomBaseSeed(*baseSeed, runCount));
  std::vector<SimulationRunAssignment> assignments;
  for (const int64_t index : selectedRunIndices(runCount, runIndexSubset)) {
    assignments.push_back({.runIndex = index, .seed = seeded ? seedOfRun(*baseSeed, index) : std::optional<int64_t>()});
  }
  return assignments;
}

// A negative base throws, whereas one too large for the run count only returns false, and the
// caller then leaves all runs unseeded.
bool SimulationScenarioFactory::keepsRandomBaseSeed(int64_t baseSeed, int64_t runCount) const {
  requireNonNegativeBaseSeed(baseSeed);
  if (seedsFitFrom(baseSeed, runCount)) return true;
  // The log is optional: a factory made without one holds an empty value, which must not be
  // called.
  if (log_) log_("SimulationScenarioFactory", beyondRangeMessage(baseSeed, runCount) + "; using unseeded runs");
  return false;
}

}  // namespace kestrova::engine
