#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>
#include <string>

#include "engine/state/user_profile.h"
#include "ui/charts/milestone_badged_chart.h"
#include "ui/charts/projection_chart_data.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {

struct ProjectionFieldChartInput {
  ProjectionChartRun current;
  std::optional<ProjectionChartRun> baseline;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::todayMoney;
  app::ProjectionColumn column = app::ProjectionColumn::netWorth;
  // The member whose age the tooltip shows.
  std::optional<engine::UserProfile> member;
  // The last year the x axis reaches even without a point there.
  std::optional<int64_t> lastYear;
  std::string baselineLabel = "Saved plan";
  std::string currentLabel = "Draft";
  std::vector<app::ChartEventMarker> markers;
};

// One projection column as a line over the run's years, the saved plan's line dashed beside it,
// and the plan's events as badges above.
class ProjectionFieldChart : public QWidget {
  Q_OBJECT

 public:
  ProjectionFieldChart(const AppTheme& theme, QWidget* parent = nullptr);

  void setInput(const ProjectionFieldChartInput& input);
  const ProjectionChartData& data() const { return data_; }
  ChartWidget* chart() const { return badged_->chart(); }
  ChartMilestoneArea* milestones() const { return badged_->milestones(); }

 private:
  QString valueText(double value) const;

  AppTheme theme_;
  ProjectionChartData data_;
  std::optional<engine::UserProfile> member_;
  std::string baselineLabel_;
  QWidget* legend_;
  QLabel* legendText_;
  QLabel* unavailable_;
  MilestoneBadgedChart* badged_;
};

}  // namespace kestrova::ui
