/*
 * Turns the recorded history and the projected path into plotted points, axis ranges, ticks and
 * texts. historyChartData() does this in one pass, and the axis and tooltip functions then work
 * from its result. The tooltip also needs the input that result was made from, because it looks
 * the plan's value up there in full dollars, while plotted values are in thousands and must be
 * multiplied back.
 */
#include "ui/pages/history/history_chart_data.h"

#include <algorithm>
#include <cmath>

#include "app/data/row_time_texts.h"
#include "app/shaping/formatting.h"
#include "engine/base/numbers.h"

namespace kestrova::ui {
namespace {

constexpr double thousand = 1000;
constexpr double wholeDayTolerance = 0.0001;
constexpr double shortestRange = 30;

int64_t wholeDays(const engine::DateTime& from, const engine::DateTime& to) {
  return to.difference(from).count() / engine::DateTime::microsecondsPerDay;
}

engine::DateTime dayAfter(const engine::DateTime& firstDay, double offset) {
  return firstDay.add(std::chrono::days(engine::roundToInt64(offset)));
}

QString twoDigits(int64_t value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString compactAxis(double value) {
  return QString::fromStdString(app::formatCurrencyCompactAxis(value));
}

// The recorded point at x, within the tolerance.
std::optional<double> recordedAt(const std::vector<QPointF>& recorded, double x) {
  // The binary search relies on the points ascending in x. Starting a little left of x still finds
  // a point just before it, and the check below turns away one that lies further right.
  const auto at = std::lower_bound(recorded.begin(), recorded.end(), x - wholeDayTolerance,
                                   [](const QPointF& point, double value) { return point.x() < value; });
  if (at == recorded.end() || std::abs(at->x() - x) > wholeDayTolerance) return std::nullopt;
  return at->y();
}

// The interval must be positive or the loop would not end. The strict comparison leaves the end to
// its own push, so it appears once: a range of 732 with an interval of 122 gives 0, 122 and so on
// to 610, then 732. Ticks off whole days are dropped because the labels are dates.
std::vector<double> ticksFor(double rangeEnd, double interval) {
  std::vector<double> ticks;
  for (double tick = 0; tick < rangeEnd; tick += interval) ticks.push_back(tick);
  ticks.push_back(rangeEnd);
  std::erase_if(ticks, [](double tick) { return std::abs(tick - std::round(tick)) > wholeDayTolerance; });
  return ticks;
}

}  // namespace

double historyLabelInterval(double rangeEnd) {
  if (rangeEnd <= 30) return 5;
  if (rangeEnd <= 90) return 15;
  if (rangeEnd <= 365) return 60;
  return static_cast<double>(engine::roundToInt64(rangeEnd / 6));
}

HistoryChartData historyChartData(const HistoryChartInput& input) {
  HistoryChartData data;
  if (input.history.empty()) return data;
  data.firstDay = app::parseDayText(input.history.front().day);
  // All or nothing: both lists are read by the same index, and a partial list would mix two kinds
  // of amounts in one line.
  const bool useActual = input.actual.size() == input.history.size();
  std::vector<double> values;
  data.recorded.reserve(input.history.size());
  for (size_t i = 0; i < input.history.size(); ++i) {
    const double x = static_cast<double>(wholeDays(data.firstDay, app::parseDayText(input.history[i].day)));
    const double y = (useActual ? input.actual[i].netWorth : input.history[i].netWorth) / thousand;
    data.recorded.emplace_back(x, y);
    values.push_back(y);
  }
  if (input.projected.size() >= 2) {
    data.projected.reserve(input.projected.size());
    for (const app::HistoryOverlayPoint& point : input.projected) {
      data.projected.emplace_back(static_cast<double>(point.dayOffset), point.netWorth / thousand);
      values.push_back(point.netWorth / thousand);
    }
  }
  data.y = chartVerticalRange(values);
  // The days ascend, so the last point has the largest x. The minimum keeps a single recorded day,
  // at x = 0, from giving a range of no width.
  double rangeEnd = std::max(shortestRange, data.recorded.back().x());
  if (input.horizonDayOffset) rangeEnd = std::max(rangeEnd, static_cast<double>(*input.horizonDayOffset));
  data.x = {0, rangeEnd};
  data.labelInterval = historyLabelInterval(rangeEnd);
  data.bottomTicks = ticksFor(rangeEnd, data.labelInterval);
  return data;
}

QString historyAxisDate(const engine::DateTime& firstDay, double offset, double rangeEnd) {
  const engine::DateTime day = dayAfter(firstDay, offset);
  if (rangeEnd > 365) return QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month());
  return twoDigits(day.month()) + QLatin1Char('-') + twoDigits(day.day());
}

QStringList historyTooltipLines(const HistoryChartData& data, const HistoryChartInput& input, double x) {
  const engine::DateTime day = dayAfter(data.firstDay, x);
  QStringList lines{QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') +
                    twoDigits(day.day())};
  if (input.primaryUser) lines << QStringLiteral("Age ") + QString::number(input.primaryUser->ageAtYearEnd(day.year()));
  const std::optional<double> recorded = recordedAt(data.recorded, x);
  if (recorded) lines << (data.overlay() ? QStringLiteral("Actual ") : QString()) + compactAxis(*recorded * thousand);
  const std::optional<double> projected =
      data.overlay() ? app::projectedNetWorthAt(input.projected, x) : std::optional<double>();
  if (projected) lines << QString::fromStdString(input.planName) + QLatin1Char(' ') + compactAxis(*projected);
  if (recorded && projected) {
    // No text comes back when the values are level: 120,000.4 against 120,000 adds no line, while
    // 130,000 against 120,000 adds +$10.0K.
    const std::optional<std::string> delta =
        app::formatSignedDelta(app::formatCurrencyCompactAxis, *recorded * thousand - *projected);
    if (delta) lines << QStringLiteral("Δ ") + QString::fromStdString(*delta);
  }
  return lines;
}

}  // namespace kestrova::ui
