#pragma once

#include <QPointF>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "app/shaping/chart_event_markers.h"
#include "app/shaping/yearly_percentile_series.h"
#include "engine/state/user_profile.h"
#include "ui/charts/chart_geometry.h"

namespace kestrova::ui {

// One percentile's line, in thousands of dollars by year.
struct PercentileChartLine {
  int percentile = 0;
  std::vector<QPointF> points;
};

// What the yearly percentile chart draws: the band's lower and upper edge, then the median.
struct PercentileChartData {
  std::vector<PercentileChartLine> lines;
  bool band = false;
  bool medianLegend = false;
  ChartRange x;
  ChartRange y;
  double xLabelInterval = 1;
  std::optional<std::string> notice;
  std::vector<app::ChartEventMarker> events;

  bool drawsNothing() const { return lines.empty(); }
};

// Nothing to draw without years, percentiles, values or lines; values count in thousands.
PercentileChartData percentileChartData(const std::vector<int64_t>& years, const std::vector<int>& percentiles,
                                        const app::PercentileValues& values,
                                        const std::vector<app::ChartEventMarker>& markers);

// The tooltip at a year: the year, the member's age, then each line's value there in line order.
QStringList percentileChartTooltip(const PercentileChartData& data, int64_t year,
                                   const std::optional<engine::UserProfile>& member);

}  // namespace kestrova::ui
