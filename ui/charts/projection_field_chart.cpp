/*
 * Shows one projection column as a chart with a legend, or a notice in its place when AGI has no
 * values. setInput recomputes the data, rebuilds the legend, sets what is visible and only then
 * hands fresh content to the badged chart. The tooltip callback runs later, on hover, and reads
 * data_, member_ and baselineLabel_, so these are stored as members and must match the content
 * last set.
 */
#include "ui/charts/projection_field_chart.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/shaping/formatting.h"
#include "ui/charts/chart_legend_swatch.h"
#include "ui/text/plain_label.h"

namespace kestrova::ui {
namespace {

constexpr int chartHeight = 260;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

}  // namespace

ProjectionFieldChart::ProjectionFieldChart(const AppTheme& theme, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      legend_(new QWidget(this)),
      legendText_(nullptr),
      unavailable_(plainLabel(QStringLiteral("AGI is not available for this projection."), this)),
      badged_(new MilestoneBadgedChart(theme, chartHeight, this)) {
  setObjectName(QStringLiteral("projection-field-chart"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(legend_);
  layout->addSpacing(4);
  layout->addWidget(unavailable_);
  layout->addWidget(badged_);
  unavailable_->setAlignment(Qt::AlignCenter);
  // The notice takes the chart's height, so swapping one for the other does not move the layout
  // around it.
  unavailable_->setFixedHeight(chartHeight);
  legend_->hide();
  unavailable_->hide();
}

// Undoes the division by 1000 made for the points: 150 becomes 150,000 before formatting. Depends
// on data_.percent, so data_ must already hold the current input.
QString ProjectionFieldChart::valueText(double value) const {
  return QString::fromStdString(data_.percent ? app::formatPercent(value) : app::formatCurrencyCompact(value * 1000));
}

void ProjectionFieldChart::setInput(const ProjectionFieldChartInput& input) {
  data_ = projectionChartData(input.current, input.baseline, input.mode, input.column, input.lastYear, input.markers);
  member_ = input.member;
  baselineLabel_ = input.baselineLabel;
  const ColorScheme& s = theme_.scheme;

  // The old layout has to go first, because a widget that still has one does not accept another.
  // Deleting a layout leaves its widgets alive, so they are deleted separately. On the first call
  // both steps find nothing.
  delete legend_->layout();
  qDeleteAll(legend_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  if (!data_.baseline.empty()) {
    auto* row = new QHBoxLayout(legend_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(chartLegendSwatch(theme_.chartPrimaryLine(), false, legend_));
    row->addWidget(plainLabel(QString::fromStdString(input.currentLabel), legend_));
    row->addSpacing(16);
    row->addWidget(chartLegendSwatch(withAlpha(QColor(s.onSurfaceVariant), 0.55), true, legend_));
    row->addWidget(plainLabel(QString::fromStdString(input.baselineLabel), legend_));
    row->addStretch(1);
  }
  // Visibility is set before the early return, so an empty result also hides what an earlier input
  // had shown.
  legend_->setVisible(!data_.baseline.empty());
  unavailable_->setVisible(data_.agiUnavailable);
  badged_->setVisible(!data_.drawsNothing());
  if (data_.drawsNothing()) return;

  ChartContent content;
  if (!data_.baseline.empty()) {
    content.series.push_back(
        {data_.baseline, withAlpha(QColor(s.onSurfaceVariant), 0.55), 1.5, true, true, std::nullopt});
  }
  content.series.push_back(
      {data_.current, theme_.chartPrimaryLine(), 2.5, false, true, withAlpha(theme_.chartPrimaryLine(), 0.08)});
  content.xLabelInterval = chartYearLabelInterval(data_.x.span());
  for (int64_t year : app::chartEventYears(data_.events)) content.verticalLines.push_back(static_cast<double>(year));
  // Copied to a local so the axis callback holds its own value and needs no access to this widget.
  const bool percent = data_.percent;
  content.leftLabel = [percent](double value) {
    return QString::fromStdString(percent ? app::formatPercent(value) : app::formatCurrencyCompactAxis(value * 1000));
  };
  content.bottomLabel = [](double value) { return QString::number(static_cast<int64_t>(value)); };
  // The index counts points of data_.current; at() throws if it is beyond them.
  content.tooltipLines = [this](size_t index) {
    const QPointF point = data_.current.at(index);
    // Drops the fraction, so a stop at 2026.5 is labelled 2026.
    const auto year = static_cast<int64_t>(point.x());
    QStringList lines = {QString::number(year)};
    if (member_) lines << QStringLiteral("Age %1").arg(member_->ageAtYearEnd(year));
    lines << valueText(point.y());
    // Looked up by year and not by index, since the two runs may cover different years. A year the
    // baseline lacks gets no comparison.
    if (const auto base = data_.baselineByYear.find(year); base != data_.baselineByYear.end()) {
      lines << QString::fromStdString(baselineLabel_) + QStringLiteral(": ") + valueText(base->second);
      // Current minus baseline: 150 against 120 gives 30, shown as +$30K. Equal values produce no
      // delta line.
      const auto delta =
          app::formatSignedDelta([this](double v) { return valueText(v).toStdString(); }, point.y() - base->second);
      if (delta) lines << QStringLiteral("Δ ") + QString::fromStdString(*delta);
    }
    return lines;
  };
  content.gridColor = QColor(s.outlineVariant);
  content.labelColor = QColor(s.onSurfaceVariant);
  content.tooltipBackground = QColor(s.surface);
  content.tooltipBorder = QColor(s.outlineVariant);
  content.tooltipText = QColor(s.onSurface);
  content.x = data_.x;
  content.y = data_.y;
  badged_->setContent(std::move(content), data_.events);
}

}  // namespace kestrova::ui
