#pragma once

#include <QWidget>
#include <functional>

#include "ui/pages/history/history_chart_data.h"
#include "ui/theme/app_theme.h"

class QLabel;

namespace kestrova::ui {

class ChartWidget;
class ElidedLabel;

// The recorded net worth as a line with a dot per day and a light fill, the plan's projected
// path dashed behind it with a legend above, 260 high; nothing without history. Its tooltip
// names the day, the primary member's age, both values and their difference.
class FinancialHistoryChart : public QWidget {
  Q_OBJECT

 public:
  using ThemeSource = std::function<AppTheme()>;

  explicit FinancialHistoryChart(ThemeSource theme, QWidget* parent = nullptr);

  void setInput(HistoryChartInput input);
  const HistoryChartData& data() const { return data_; }
  ChartWidget* chart() const { return chart_; }
  QWidget* legend() const { return legend_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void render();

  ThemeSource theme_;
  HistoryChartInput input_;
  HistoryChartData data_;
  QWidget* legend_;
  QLabel* actualSwatch_ = nullptr;
  QLabel* planSwatch_ = nullptr;
  ElidedLabel* planName_;
  ChartWidget* chart_;
};

}  // namespace kestrova::ui
