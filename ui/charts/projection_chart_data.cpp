/*
 * Turns a projection run into what a line chart needs: points sorted by x, axis ranges, the events
 * in range and a lookup of baseline values by year. projectionChartData first decides whether
 * there is anything to draw, then builds both runs' points through projectionChartPoints and
 * derives the ranges from them. The x range has to be settled before the events are filtered by
 * it. No state is kept between calls.
 */
#include "ui/charts/projection_chart_data.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/shaping/formatting.h"
#include "app/shaping/projection_view_selection.h"

namespace kestrova::ui {
namespace {

// Callers dereference run and stoppedAt once this returns true, so both checks have to stay part
// of the condition.
bool stopsAtItsStopDate(const ProjectionChartRun& run, app::ProjectionColumn column) {
  return column == app::ProjectionColumn::netWorth && run.run != nullptr &&
         run.run->status == engine::PlanProjectionStatus::outOfFunds && run.run->stoppedAt.has_value();
}

std::optional<engine::SummarySnapshot> totalsOf(const app::AccountTotalsByYear* totals, int64_t year) {
  if (totals == nullptr) return std::nullopt;
  const auto found = totals->find(year);
  return found == totals->end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

double decimalYear(const engine::DateTime& moment) {
  // Rereads the wall-clock fields as UTC, so the year's bounds below are on the same scale.
  // Dividing by that year's own length handles leap years: 1 July 2024 is 182 / 366 past 2024.
  const auto asUtc = engine::DateTime::utcOfEpochDay(moment.epochDay(), moment.microsecondOfDay());
  const int64_t year = asUtc.year();
  const int64_t start = engine::DateTime::utc(year).microsecondsSinceEpoch();
  const int64_t next = engine::DateTime::utc(year + 1).microsecondsSinceEpoch();
  return static_cast<double>(year) +
         static_cast<double>(asUtc.microsecondsSinceEpoch() - start) / static_cast<double>(next - start);
}

std::vector<QPointF> projectionChartPoints(const ProjectionChartRun& run, app::MoneyDisplayMode mode,
                                           app::ProjectionColumn column) {
  const bool toStopDate = stopsAtItsStopDate(run, column);
  const bool money = app::projectionFieldUnit(column) == app::ProjectionFieldUnit::money;
  std::vector<QPointF> points;
  if (run.summaries != nullptr) {
    double startIndex = 1;
    for (const auto& summary : *run.summaries) {
      const int64_t year = summary.period.start.year();
      // Each year starts at the index the previous one ended with, and the first at 1. With
      // indexes 1.03 and 1.06 the years receive 1 and 1.03.
      const auto facts = app::ProjectionRowFacts::from(summary, totalsOf(run.accountTotals, year),
                                                       std::exchange(startIndex, summary.relativeInflationIndex));
      // A year without a value is drawn at 0 and leaves no gap in the line.
      double value = facts.chartValue(column).value_or(0);
      if (money) value = facts.displayMoney(mode, column, value) / 1000;
      const double x = toStopDate ? decimalYear(engine::DateTime::fromMicrosecondsSinceEpoch(
                                        summary.period.end.microsecondsSinceEpoch() - 1, true))
                                  : static_cast<double>(year);
      points.emplace_back(x, value);
    }
  }
  if (toStopDate) {
    points.emplace_back(decimalYear(run.run->startDate), run.startingNetWorth.value_or(0) / 1000);
    points.emplace_back(decimalYear(*run.run->stoppedAt), 0.0);
  }
  // The start and stop points were appended last, so they still need placing by date. Stability
  // keeps the closing 0 behind any point with the same x.
  std::ranges::stable_sort(points, {}, [](const QPointF& p) { return p.x(); });
  return points;
}

ProjectionChartData projectionChartData(const ProjectionChartRun& current,
                                        const std::optional<ProjectionChartRun>& baseline, app::MoneyDisplayMode mode,
                                        app::ProjectionColumn column, std::optional<int64_t> lastYear,
                                        const std::vector<app::ChartEventMarker>& markers) {
  ProjectionChartData data;
  data.percent = app::projectionFieldUnit(column) == app::ProjectionFieldUnit::percent;
  const bool hasSummaries = current.summaries != nullptr && !current.summaries->empty();
  if (!hasSummaries && !stopsAtItsStopDate(current, column)) return data;
  // A single year with a value, even 0, is enough to draw the chart.
  if (column == app::ProjectionColumn::agi && hasSummaries &&
      std::ranges::none_of(*current.summaries, [](const auto& s) { return s.federalAgi.has_value(); })) {
    data.agiUnavailable = true;
    return data;
  }
  data.current = projectionChartPoints(current, mode, column);
  if (baseline && baseline->summaries != nullptr && !baseline->summaries->empty()) {
    data.baseline = projectionChartPoints(*baseline, mode, column);
    // A later point in the same whole year overwrites the earlier one: 2028.25 and 2028.5 both map
    // to 2028, and the second stays.
    for (const QPointF& point : data.baseline) data.baselineByYear[static_cast<int64_t>(point.x())] = point.y();
  }
  // Not empty here: there is a point per summary, or at least the start and stop points. The
  // baseline does not widen this range.
  data.x = {data.current.front().x(), data.current.back().x()};
  if (lastYear && static_cast<double>(*lastYear) > data.x.max) data.x.max = static_cast<double>(*lastYear);
  data.events = app::chartEventsInRange(markers, data.x.min, data.x.max);
  std::vector<double> values;
  for (const auto* series : {&data.current, &data.baseline}) {
    for (const QPointF& point : *series) values.push_back(point.y());
  }
  data.y = chartVerticalRange(values);
  return data;
}

}  // namespace kestrova::ui
