#pragma once

#include <QPointF>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/shaping/chart_event_markers.h"
#include "app/shaping/money_display_mode.h"
#include "app/shaping/projection_row_facts.h"
#include "engine/results/plan_projection_run.h"
#include "ui/charts/chart_geometry.h"

// What the projection field chart draws, worked out from a run's years: its points (money in
// thousands of display dollars, rates as fractions), the ranges and the events in range.
namespace kestrova::ui {

// The calendar year plus the elapsed share of it, with the moment's calendar fields read as UTC.
double decimalYear(const engine::DateTime& moment);

// One run as the chart sees it.
struct ProjectionChartRun {
  const std::vector<engine::ProjectionPeriodSummary>* summaries = nullptr;
  const app::AccountTotalsByYear* accountTotals = nullptr;
  const engine::PlanProjectionRun* run = nullptr;
  // The household's net worth at the run's start, for a run that stopped before a full year.
  std::optional<double> startingNetWorth;
};

// The points of one run. A net worth chart of a run that ran out of money draws it to its stop
// date: from the starting net worth at the start date, through each year's end, to 0.
std::vector<QPointF> projectionChartPoints(const ProjectionChartRun& run, app::MoneyDisplayMode mode,
                                           app::ProjectionColumn column);

struct ProjectionChartData {
  bool percent = false;
  // AGI without a value in any year: the chart gives way to a notice.
  bool agiUnavailable = false;
  std::vector<QPointF> current;
  std::vector<QPointF> baseline;
  // The baseline's value by the whole year of each of its points.
  std::map<int64_t, double> baselineByYear;
  ChartRange x;
  ChartRange y;
  std::vector<app::ChartEventMarker> events;

  bool drawsNothing() const { return current.empty(); }
};

ProjectionChartData projectionChartData(const ProjectionChartRun& current,
                                        const std::optional<ProjectionChartRun>& baseline, app::MoneyDisplayMode mode,
                                        app::ProjectionColumn column, std::optional<int64_t> lastYear,
                                        const std::vector<app::ChartEventMarker>& markers);

}  // namespace kestrova::ui
