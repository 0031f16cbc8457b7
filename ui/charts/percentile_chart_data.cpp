/*
 * Turns yearly percentile values into chart lines, ranges and tooltip texts. percentileChartData
 * takes the y range from all the given percentiles, then builds lines only for the selected band
 * and median, in thousands. percentileChartTooltip reads those lines back and multiplies by 1000
 * again for display.
 */
#include "ui/charts/percentile_chart_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/shaping/formatting.h"
#include "app/shaping/simulation_notes.h"

namespace kestrova::ui {

namespace {

// From the first value on, until a year lacks one.
std::vector<QPointF> lineOf(const std::vector<int64_t>& years, const app::PercentileValues& values, int percentile) {
  std::vector<QPointF> points;
  for (const int64_t year : years) {
    const auto byYear = values.find(year);
    const bool has = byYear != values.end() && byYear->second.contains(percentile);
    if (!has) {
      if (points.empty()) continue;
      // With values in 2046, 2047 and 2049, the line covers 2046 to 2047; the later value is
      // dropped rather than bridged.
      break;
    }
    points.emplace_back(static_cast<double>(year), byYear->second.at(percentile) / 1000);
  }
  return points;
}

// The limits are inclusive: a span of 15 years gives 2, 30 gives 5 and 31 gives 10.
double yearInterval(int64_t span) {
  if (span <= 15) return 2;
  if (span <= 30) return 5;
  return 10;
}

}  // namespace

PercentileChartData percentileChartData(const std::vector<int64_t>& years, const std::vector<int>& percentiles,
                                        const app::PercentileValues& values,
                                        const std::vector<app::ChartEventMarker>& markers) {
  PercentileChartData data;
  if (years.empty() || percentiles.empty()) return data;
  const double first = static_cast<double>(years.front());
  const double last = static_cast<double>(years.back());
  // The infinities let the first value replace them. A NaN never does, as max and min then keep
  // their first argument, so values that are all NaN leave them infinite and the check below
  // returns no lines.
  double largest = -std::numeric_limits<double>::infinity();
  double smallest = std::numeric_limits<double>::infinity();
  bool any = false;
  for (const int64_t year : years) {
    const auto byYear = values.find(year);
    if (byYear == values.end()) continue;
    for (const int percentile : percentiles) {
      const auto value = byYear->second.find(percentile);
      if (value == byYear->second.end()) continue;
      any = true;
      largest = std::max(largest, value->second / 1000);
      smallest = std::min(smallest, value->second / 1000);
    }
  }
  if (!any || !std::isfinite(largest) || !std::isfinite(smallest)) return data;
  // Values from 20 to 200 give 0 to 210, since the floor is at most 0; values from -50 to -10 give
  // -52.5 to -8.
  const double floor = std::min(smallest, 0.0);
  data.y = {floor < 0 ? floor * 1.05 : 0, largest + std::abs(largest - floor) * 0.05};

  const app::PercentileBandSelection band = app::selectPercentileBand(percentiles);
  std::vector<int> order;
  // The band edges must come first, since ChartContent fills between its first two series.
  if (band.hasBand()) order = {*band.lower, *band.upper};
  if (band.median) order.push_back(*band.median);
  for (const int percentile : order) {
    std::vector<QPointF> points = lineOf(years, values, percentile);
    if (!points.empty()) data.lines.push_back({percentile, std::move(points)});
  }
  if (data.lines.empty()) return data;
  // Empty lines were left out above, so positions may have shifted; the band holds only if both
  // edges are still the first two lines.
  data.band = band.hasBand() && data.lines.size() >= 2 && data.lines[0].percentile == *band.lower &&
              data.lines[1].percentile == *band.upper;
  data.medianLegend = band.median.has_value();
  data.x = {first, last};
  data.xLabelInterval = yearInterval(years.back() - years.front());
  data.notice = app::percentileDepletionNotice(percentiles, values, years);
  data.events = app::chartEventsInRange(markers, first, last);
  return data;
}

QStringList percentileChartTooltip(const PercentileChartData& data, int64_t year,
                                   const std::optional<engine::UserProfile>& member) {
  QStringList lines{QStringLiteral("Year: %1").arg(year)};
  if (member) {
    lines << QString::fromStdString(member->displayName()) + QStringLiteral(" age: %1").arg(member->ageAtYearEnd(year));
  }
  for (const auto& line : data.lines) {
    const auto point = std::find_if(line.points.begin(), line.points.end(),
                                    [year](const QPointF& p) { return std::llround(p.x()) == year; });
    // A line that starts later or ended earlier has no entry for this year.
    if (point == line.points.end()) continue;
    lines << QString::fromStdString(app::percentileLabel(line.percentile)) + QStringLiteral(": ") +
                 QString::fromStdString(app::formatCurrencyCompact(point->y() * 1000));
  }
  return lines;
}

}  // namespace kestrova::ui
