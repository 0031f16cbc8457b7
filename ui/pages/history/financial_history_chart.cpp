/*
 * Turns a history input into a line chart of recorded values, with a plan's projection and a
 * legend when there is an overlay. New input is stored, shaped into chart data and rendered; a
 * change of the application palette renders the same data again in the new colours. The render
 * step rebuilds the legend swatches and hands the chart a complete new content, so nothing from
 * the last theme is carried over.
 */
#include "ui/pages/history/financial_history_chart.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shaping/formatting.h"
#include "ui/charts/chart_legend_swatch.h"
#include "ui/charts/chart_widget.h"
#include "ui/controls/elided_label.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int chartHeight = 260;
// New points move to their places linearly over this time.
constexpr int transitionDuration = 150;

}  // namespace

// Takes a function for the theme rather than a theme, so that each render asks for the current
// one.
FinancialHistoryChart::FinancialHistoryChart(ThemeSource theme, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
  setObjectName(QStringLiteral("financial-history-chart"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  legend_ = new QWidget(this);
  legend_->setObjectName(QStringLiteral("financial-history-legend"));
  auto* row = new QHBoxLayout(legend_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Spacing::sm);
  QLabel* actual = plainLabel(QStringLiteral("Actual"), legend_);
  actual->setProperty("textRole", "small");
  planName_ = new ElidedLabel(QString(), legend_);
  planName_->setProperty("textRole", "small");
  row->addWidget(actual);
  row->addSpacing(Spacing::lg);
  // The stretch gives the name the rest of the row; a long one is elided instead of widening the
  // chart.
  row->addWidget(planName_, 1);
  legend_->hide();
  column->addWidget(legend_);
  chart_ = new ChartWidget(this);
  chart_->setFixedHeight(chartHeight);
  chart_->setTransitionDuration(transitionDuration);
  column->addWidget(chart_);
}

void FinancialHistoryChart::setInput(HistoryChartInput input) {
  // The input is kept beside the shaped data because the plan name and the tooltips still read it
  // later.
  input_ = std::move(input);
  data_ = historyChartData(input_);
  render();
}

// The base class handles the event first, and its answer is returned unchanged.
bool FinancialHistoryChart::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ApplicationPaletteChange) render();
  return handled;
}

void FinancialHistoryChart::render() {
  const AppTheme theme = theme_();
  const auto& s = theme.scheme;
  QColor projectedColor(s.onSurfaceVariant);
  projectedColor.setAlphaF(0.55F);
  const QColor recordedColor = theme.chartPrimaryLine();
  QColor fill = recordedColor;
  fill.setAlphaF(0.08F);

  // The swatches are pictures in the theme's colours: new ones for every render.
  auto* row = static_cast<QHBoxLayout*>(legend_->layout());
  // Deleting a widget also takes it out of its layout, so the row is back to its label, gap and
  // name before the new swatches go in.
  delete actualSwatch_;
  delete planSwatch_;
  actualSwatch_ = chartLegendSwatch(recordedColor, false, legend_);
  planSwatch_ = chartLegendSwatch(projectedColor, true, legend_);
  row->insertWidget(0, actualSwatch_);
  // Looked up after the first insertion, which shifted the row: the name is then at 3, so the
  // swatch takes 3 and the name moves to 4.
  row->insertWidget(row->indexOf(planName_), planSwatch_);
  planName_->setFullText(QString::fromStdString(input_.planName));
  legend_->setVisible(data_.overlay());
  chart_->setVisible(!data_.recorded.empty());
  // Without recorded points the chart is hidden and keeps its old content; the legend has been set
  // already.
  if (data_.recorded.empty()) return;

  ChartContent content;
  if (data_.overlay()) {
    content.series.push_back(
        {.points = data_.projected, .color = projectedColor, .width = 1.5, .dashed = true, .curved = false});
  }
  content.series.push_back({.points = data_.recorded,
                            .color = recordedColor,
                            .width = 2.5,
                            .curved = false,
                            .areaColor = fill,
                            .dots = true});
  content.x = data_.x;
  content.y = data_.y;
  content.xLabelInterval = data_.labelInterval;
  content.bottomTicks = data_.bottomTicks;
  // The chart's values are in thousands, so 250 is formatted as 250000.
  content.leftLabel = [](double value) { return QString::fromStdString(app::formatCurrencyCompactAxis(value * 1000)); };
  const engine::DateTime firstDay = data_.firstDay;
  const double rangeEnd = data_.x.max;
  content.bottomLabel = [firstDay, rangeEnd](double offset) { return historyAxisDate(firstDay, offset, rangeEnd); };
  // Reads the members when it is called, while the axis labels above work on copied values.
  content.tooltipAt = [this](double x) { return historyTooltipLines(data_, input_, x); };
  content.gridColor = QColor(s.outlineVariant);
  content.labelColor = QColor(s.onSurfaceVariant);
  content.tooltipBackground = QColor(s.surface);
  content.tooltipBorder = QColor(s.outlineVariant);
  content.tooltipText = QColor(s.onSurface);
  chart_->setContent(std::move(content));
}

}  // namespace kestrova::ui
