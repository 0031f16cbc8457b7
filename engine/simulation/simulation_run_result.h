#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/results/compact_period_summaries.h"
#include "engine/results/projection_period_summary.h"
#include "engine/runner/state/yearly_net_worth_point.h"
#include "engine/simulation/simulation_criterion_result.h"
#include "engine/simulation/simulation_run_params.h"

namespace kestrova::engine {

// The outcome of one simulation run.
struct SimulationRunResult {
  int64_t runIndex = 0;
  std::optional<int64_t> seed;
  bool success = false;
  DateTime endedAt = DateTime::fromMicrosecondsSinceEpoch(0, false);
  std::optional<DateTime> terminationEventTime;
  std::optional<DateTime> lastSnapshotDate;
  std::optional<std::string> terminationReason;
  std::optional<int64_t> elapsedMonths;
  std::optional<int64_t> snapshotCount;
  // The scenario factory's parameters of the run.
  SimulationRunParams runParams;
  double finalNetWorth = 0;
  double finalNetWorthInflationAdjusted = 0;
  double totalRelativeInflationIndex = 1;
  std::vector<SimulationCriterionResult> criterionResults;
  // Present only when the execution options asked for them.
  std::optional<std::vector<Json>> snapshots;
  // Kept compactly: a simulation may keep hundreds of runs' summaries.
  std::optional<CompactPeriodSummaries> summaries;
  std::optional<std::vector<YearlyNetWorthPoint>> yearlyNetWorth;

  // Reads a worker's run map; missing values take their defaults and keys it does not know
  // ("executionStats", "workerTimings") are dropped. An "endedAt" that is no date is a
  // FormatError; the two other dates read as none instead. TypeError for a value of the wrong
  // kind.
  static SimulationRunResult fromJson(const Json& json);
  // The same for a run of an in-process batch, whose period summaries never became JSON: the
  // records are taken unchanged in place of the map's "summaries".
  static SimulationRunResult fromJson(const Json& json, std::vector<ProjectionPeriodSummary> summaryRecords);

  // Optional fields only when present, "runParams" only when not empty.
  Json toJson() const;
};

}  // namespace kestrova::engine
