#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "app/shaping/verdict.h"
#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"
#include "engine/state/user_profile.h"

namespace kestrova::app {

// The recorded day whose figures the overlaid projection starts from.
enum class HistoryOverlayAnchor { firstSnapshot, latestSnapshot };

// Where the comparison of the recorded and the projected net worth ends: today; today plus 5,
// 10 or 20 years; the start of the year after the latest retirement; the end of the projection.
enum class HistoryOverlayHorizon { now, fiveYears, tenYears, twentyYears, retirement, longevity };

// One recorded day's net worth; days ascend.
struct HistoryActualPoint {
  engine::DateTime day;
  double netWorth = 0;
};

// A point of the history chart: whole days after the first recorded day, and dollars in the
// display money.
struct HistoryOverlayPoint {
  int64_t dayOffset = 0;
  double netWorth = 0;

  bool operator==(const HistoryOverlayPoint&) const = default;
};

struct HistoryOverlay {
  // From the anchor day, cut at the horizon.
  std::vector<HistoryOverlayPoint> projected;
  std::vector<HistoryOverlayPoint> actual;
  int64_t horizonDayOffset = 0;
  std::optional<Verdict> verdict;
  std::optional<std::string> caption;
};

// Both series on one day axis from the first recorded day, in the display money, the
// projection cut at the horizon, with how far the household is ahead of or behind the plan.
// Without a projection to compare, no points at all.
HistoryOverlay buildHistoryOverlay(const std::vector<HistoryActualPoint>& actualPoints, HistoryOverlayAnchor anchor,
                                   MoneyDisplayMode mode, HistoryOverlayHorizon horizon, const std::string& planName,
                                   const engine::PlanProjectionRun* projection, const engine::DateTime& now,
                                   const std::optional<engine::DateTime>& retirementDay = std::nullopt);

// The net worth on the straight line between the two points around the day offset; none
// outside the points or with fewer than two.
std::optional<double> projectedNetWorthAt(const std::vector<HistoryOverlayPoint>& points, double dayOffset);

// 1 January, UTC, of the year after the latest retirement year the plan gives a household
// member; none when no member has one.
std::optional<engine::DateTime> planRetirementDay(const engine::FinancialPlan* plan,
                                                  const std::vector<engine::UserProfile>& users);

}  // namespace kestrova::app
