#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "app/data/net_worth_history_point.h"
#include "app/shaping/history_overlay.h"
#include "engine/base/date_time.h"
#include "engine/state/user_profile.h"
#include "ui/charts/chart_geometry.h"

// The recorded net worth, one point per saved day, with the plan's projected path laid over it:
// what the history chart plots, its axes and its tooltips. Days count whole calendar days from
// the first recorded day, so a change of clock time between two days shifts nothing. Values are
// plotted in thousands of dollars. Pure.
namespace kestrova::ui {

struct HistoryChartInput {
  // "YYYY-MM-DD" days, ascending.
  std::vector<app::NetWorthHistoryPoint> history;
  // The recorded days in display money; used when there is one for every recorded day.
  std::vector<app::HistoryOverlayPoint> actual;
  // The plan's path; drawn from two points on.
  std::vector<app::HistoryOverlayPoint> projected;
  std::string planName;
  std::optional<int64_t> horizonDayOffset;
  std::optional<engine::UserProfile> primaryUser;
};

struct HistoryChartData {
  engine::DateTime firstDay = engine::DateTime::utc(1970);
  std::vector<QPointF> recorded;
  // Empty when the overlay is not drawn.
  std::vector<QPointF> projected;
  ChartRange x;
  ChartRange y;
  double labelInterval = 5;
  std::vector<double> bottomTicks;

  bool overlay() const { return !projected.empty(); }
};

// Days between bottom labels: 5 up to a 30-day range, 15 up to 90, 60 up to 365, else a sixth
// of the range rounded to whole days.
double historyLabelInterval(double rangeEnd);

// Nothing for an empty history.
HistoryChartData historyChartData(const HistoryChartInput& input);

// "YYYY-MM" beyond a year's range, else "MM-DD", of the first day plus `offset` days.
QString historyAxisDate(const engine::DateTime& firstDay, double offset, double rangeEnd);

// The tooltip of the touched x: the date, the primary member's age, the recorded value, the
// plan's value there and the difference between them, each when it exists.
QStringList historyTooltipLines(const HistoryChartData& data, const HistoryChartInput& input, double x);

}  // namespace kestrova::ui
