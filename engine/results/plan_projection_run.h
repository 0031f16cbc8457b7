#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/enum_names.h"
#include "engine/base/json.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/results/plan_projection_snapshot.h"
#include "engine/results/projection_period_summary.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

enum class PlanProjectionStatus { completed, outOfFunds };

inline constexpr EnumNames<PlanProjectionStatus, 2> planProjectionStatusNames{"PlanProjectionStatus",
                                                                              {"completed", "outOfFunds"}};

inline std::string_view jsonName(PlanProjectionStatus value) {
  return planProjectionStatusNames.name(value);
}
inline std::string textForm(PlanProjectionStatus value) {
  return planProjectionStatusNames.textForm(value);
}

// The result of one deterministic run of a plan. Built once when the run ends; the getters
// fall back from the snapshots to the summaries to the terminal values, and none fails.
struct PlanProjectionRun {
  std::string runId;
  FinancialSnapshot baseSnapshot;
  // Year-end records in time order; empty when the run kept none.
  std::vector<PlanProjectionSnapshot> snapshots;
  std::vector<ProjectionPeriodSummary> summaries;
  // Balances at the end of the last completed period; absent when no period completed.
  std::optional<FinancialSnapshot> finalFinancialSnapshot;
  std::vector<AssumptionGeneratorPtr> assumptionGenerators;
  DateTime startDate;
  DateTime endDate;
  DateTime::Duration timeStep = std::chrono::days(365);
  // When the run was recorded, local time.
  DateTime runDate;
  std::string description;
  // Not set by the engine; a JSON object when set.
  std::optional<Json> parameters;
  int64_t terminalPeriodCount = 0;
  double terminalNetWorth = 0;
  double terminalNetWorthInflationAdjusted = 0;
  double terminalRelativeInflationIndex = 1.0;
  std::optional<DateTime> terminalSnapshotTime;
  PlanProjectionStatus status = PlanProjectionStatus::completed;
  std::optional<DateTime> stoppedAt;
  std::optional<std::string> stopReason;
  // A JSON object with the fields of the failed payment, when known.
  std::optional<Json> stopDetails;

  // The last snapshot or summary; null when there is none.
  const PlanProjectionSnapshot* finalSnapshot() const;
  const ProjectionPeriodSummary* finalSummary() const;

  int64_t periodCount() const;
  std::optional<DateTime> lastSnapshotTime() const;
  // Debts count negatively, whichever record the figure comes from.
  double finalNetWorth() const;
  double finalNetWorthInflationAdjusted() const;
  // True unless the last record reaches the end date with a positive net worth.
  bool abortedInTheMiddle() const;
  bool isSuccessRun() const { return !abortedInTheMiddle(); }

  // Dates as whole milliseconds since the epoch. Each generator is asked for its value at the
  // start date over one year.
  Json toJson() const;
  // "PlanProjectionRun(runId: <id>, snapshots: <count>, period: <start year>-<end year>)".
  std::string toString() const;
};

}  // namespace kestrova::engine
