#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/shaping/chart_event_markers.h"
#include "app/shaping/yearly_percentile_series.h"
#include "engine/state/user_profile.h"
#include "ui/charts/chart_widget.h"
#include "ui/charts/milestone_badged_chart.h"
#include "ui/charts/percentile_chart_data.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {

struct YearlyNetWorthPercentileChartInput {
  std::vector<int64_t> years;
  std::vector<int> percentiles;
  // The member whose age the tooltip shows.
  std::optional<engine::UserProfile> member;
  // Dollars by year, then by percentile, in the money the host shows.
  app::PercentileValues values;
  std::vector<app::ChartEventMarker> markers;
};

// The median run's net worth as a line over the years, the middle half of the runs as a band
// around it, the plan's events as badges above, and from which year a share of the runs is out
// of money.
class YearlyNetWorthPercentileChart : public QWidget {
  Q_OBJECT

 public:
  explicit YearlyNetWorthPercentileChart(const AppTheme& theme, QWidget* parent = nullptr);

  void setInput(const YearlyNetWorthPercentileChartInput& input);
  const PercentileChartData& data() const { return data_; }
  ChartWidget* chart() const { return badged_->chart(); }
  QLabel* notice() const { return notice_; }
  // The legend's labels, in order.
  QStringList legend() const;

 private:
  AppTheme theme_;
  PercentileChartData data_;
  std::optional<engine::UserProfile> member_;
  QWidget* medianChip_;
  QWidget* bandChip_;
  MilestoneBadgedChart* badged_;
  QLabel* notice_;
};

}  // namespace kestrova::ui
