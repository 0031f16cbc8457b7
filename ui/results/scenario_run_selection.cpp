/*
 * Keeps track of which simulation run stands for each percentile band and how far the loading of
 * its detail has got. refresh ranks the runs and pins one run index per band, and selectedRun
 * turns the selected band's pin back into a run of the result it is given. startLoad, loadStarted,
 * loadFailed and loadEnded share pending_, loading_ and errors_, so a caller can ask for detail
 * repeatedly without starting the same load twice.
 */
#include "ui/results/scenario_run_selection.h"

#include <algorithm>

#include "app/shaping/simulation_notes.h"

namespace kestrova::ui {

namespace {

// Searches by runIndex, not by position. The pointer refers into result.runResults, so it holds
// only while that vector is left unchanged.
const engine::SimulationRunResult* runWithIndex(const engine::SimulationResult& result, int64_t index) {
  const auto found = std::find_if(result.runResults.begin(), result.runResults.end(),
                                  [index](const auto& run) { return run.runIndex == index; });
  return found == result.runResults.end() ? nullptr : &*found;
}

}  // namespace

std::string scenarioIdentityKey(const engine::SimulationResult& result, engine::SimulationRunRankingBasis basis) {
  return result.resultId + "|" + result.scenario.id + "|" + result.runDate.toIso8601String() + "|" +
         std::to_string(result.runResults.size()) + "|" + std::string(jsonName(basis));
}

bool hasDetail(const engine::SimulationRunResult& run) {
  return run.summaries && !run.summaries->empty();
}

bool ScenarioRunSelection::refresh(const engine::SimulationResult& result, engine::SimulationRunRankingBasis basis) {
  const std::string key = scenarioIdentityKey(result, basis);
  if (identityKey_ == key) return false;
  identityKey_ = key;
  pins_.clear();
  for (const auto& [percentile, run] : app::mapPercentileRuns(result, basis)) pins_[percentile] = run.runIndex;
  pending_.reset();
  loading_.reset();
  errors_.clear();
  lastShownRun_.reset();
  lastSummaries_.reset();
  return true;
}

std::optional<engine::SimulationRunResult> ScenarioRunSelection::selectedRun(
    const engine::SimulationResult& result, engine::SimulationRunRankingBasis basis) const {
  if (result.runResults.empty()) return std::nullopt;
  // A pin whose run is no longer in the result is passed over, and the band is ranked afresh
  // below.
  if (const auto pin = pins_.find(selectedPercentile_); pin != pins_.end()) {
    if (const auto* run = runWithIndex(result, pin->second)) return *run;
  }
  const auto ranked = app::mapPercentileRuns(result, basis);
  if (const auto run = ranked.find(selectedPercentile_); run != ranked.end()) return run->second;
  return std::nullopt;
}

bool ScenarioRunSelection::startLoad(const engine::SimulationRunResult& run) {
  if (hasDetail(run) || isLoading(run.runIndex) || hasFailed(run.runIndex) || pending_ == run.runIndex) return false;
  pending_ = run.runIndex;
  return true;
}

void ScenarioRunSelection::loadStarted(int64_t runIndex) {
  loading_ = runIndex;
  errors_.erase(runIndex);
}

void ScenarioRunSelection::loadFailed(int64_t runIndex, std::exception_ptr error) {
  errors_[runIndex] = std::move(error);
  // With pending_ cleared, the recorded error is what keeps startLoad from asking again until
  // retry removes it.
  if (pending_ == runIndex) pending_.reset();
}

// pending_ stays set, so startLoad still refuses this run after its load ends.
void ScenarioRunSelection::loadEnded(int64_t runIndex) {
  if (loading_ == runIndex) loading_.reset();
}

void ScenarioRunSelection::retry(int64_t runIndex) {
  if (pending_ == runIndex) pending_.reset();
  errors_.erase(runIndex);
}

std::shared_ptr<const std::vector<engine::ProjectionPeriodSummary>> ScenarioRunSelection::shownSummaries(
    const engine::SimulationRunResult& run) {
  // Expands the summaries only when the shown run changes; later calls for that run return the
  // same pointer.
  if (hasDetail(run) && lastShownRun_ != run.runIndex) {
    lastShownRun_ = run.runIndex;
    lastSummaries_ = std::make_shared<const std::vector<engine::ProjectionPeriodSummary>>(run.summaries->expanded());
  }
  return lastSummaries_;
}

bool ScenarioRunSelection::keepsPrevious(const engine::SimulationRunResult& run) const {
  return !hasDetail(run) && lastSummaries_ != nullptr;
}

}  // namespace kestrova::ui
