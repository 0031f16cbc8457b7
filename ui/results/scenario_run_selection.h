#pragma once

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/results/projection_period_summary.h"
#include "engine/simulation/simulation_result.h"
#include "engine/simulation/simulation_run_ranking_basis.h"

namespace kestrova::ui {

// "resultId|scenario id|run date|run count", then "|" and the basis: what the pins were made for.
std::string scenarioIdentityKey(const engine::SimulationResult& result, engine::SimulationRunRankingBasis basis);

// Which run of a finished simulation the scenario card shows, and where its detail stands. The
// runs that stand for the percentile bands are ranked once per result identity and basis and
// pinned, so a run's detail swapped into the result changes nothing. The last detail shown
// stays until the next arrives.
class ScenarioRunSelection {
 public:
  // Re-pins when the result's identity or the basis changed; false when nothing changed.
  bool refresh(const engine::SimulationResult& result, engine::SimulationRunRankingBasis basis);

  int selectedPercentile() const { return selectedPercentile_; }
  void selectPercentile(int percentile) { selectedPercentile_ = percentile; }

  // The pinned run of the selected band, else the band's run; none without runs.
  std::optional<engine::SimulationRunResult> selectedRun(const engine::SimulationResult& result,
                                                         engine::SimulationRunRankingBasis basis) const;

  // Whether the run's detail should be asked for now: it has none, none is asked for already,
  // and its last load did not fail. Marks it asked for.
  bool startLoad(const engine::SimulationRunResult& run);
  // Marks the run as loading and forgets its last failure.
  void loadStarted(int64_t runIndex);
  void loadFailed(int64_t runIndex, std::exception_ptr error);
  void loadEnded(int64_t runIndex);
  void retry(int64_t runIndex);

  bool isLoading(int64_t runIndex) const { return loading_ == runIndex; }
  bool hasFailed(int64_t runIndex) const { return errors_.contains(runIndex); }

  // A run with detail becomes the last shown; the summaries to show for the run: its own, else
  // the last shown (none before any).
  std::shared_ptr<const std::vector<engine::ProjectionPeriodSummary>> shownSummaries(
      const engine::SimulationRunResult& run);
  // The summaries are the last run's, not the selected one's.
  bool keepsPrevious(const engine::SimulationRunResult& run) const;

 private:
  int selectedPercentile_ = 50;
  std::optional<std::string> identityKey_;
  std::map<int, int64_t> pins_;
  std::optional<int64_t> pending_;
  std::optional<int64_t> loading_;
  std::map<int64_t, std::exception_ptr> errors_;
  std::optional<int64_t> lastShownRun_;
  std::shared_ptr<const std::vector<engine::ProjectionPeriodSummary>> lastSummaries_;
};

bool hasDetail(const engine::SimulationRunResult& run);

}  // namespace kestrova::ui
