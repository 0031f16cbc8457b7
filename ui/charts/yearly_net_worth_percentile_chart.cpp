/*
 * Draws the median net worth line with a band around it, a two-chip legend, event badges and a
 * notice about runs out of money. setInput has percentileChartData work out the lines and flags,
 * uses the flags to show or hide each part, and then passes the lines on as chart content. The
 * tooltip callback reads data_ and member_ when the user hovers, so both are stored before the
 * content is set.
 */
#include "ui/charts/yearly_net_worth_percentile_chart.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/shaping/formatting.h"
#include "ui/text/plain_label.h"

namespace kestrova::ui {

namespace {

constexpr int chartHeight = 240;
// Shared by the band and its legend swatch, so the two keep the same tint.
constexpr double bandOpacity = 0.48;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// A swatch 14 wide, 10 high for a band or 2.5 high for a line, then the label.
QWidget* legendChip(const QColor& color, const QString& label, bool band) {
  auto* chip = new QWidget;
  chip->setObjectName(QStringLiteral("legend-chip"));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const qreal ratio = chip->devicePixelRatioF();
  // Allocated in physical pixels and drawn in logical ones: at a ratio of 2 it holds 28 by 20
  // pixels, while the painter still works in 14 by 10. This keeps the swatch sharp on dense
  // screens.
  QPixmap pixmap(QSize(14, 10) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap's contents are undefined, and a line swatch covers only part of it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double height = band ? 10 : 2.5;
  painter.fillRect(QRectF(0, (10 - height) / 2, 14, height), color);
  // Painting has to finish before the label is given the pixmap.
  painter.end();
  QLabel* swatch = plainLabel();
  swatch->setPixmap(pixmap);
  row->addWidget(swatch);
  QLabel* text = plainLabel(label);
  text->setProperty("textRole", "small");
  row->addWidget(text);
  return chip;
}

}  // namespace

YearlyNetWorthPercentileChart::YearlyNetWorthPercentileChart(const AppTheme& theme, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      medianChip_(legendChip(theme.chartPrimaryLine(), QStringLiteral("Median run"), false)),
      bandChip_(
          legendChip(withAlpha(theme.chartPrimaryLine(), bandOpacity), QStringLiteral("Middle 50% of runs"), true)),
      badged_(new MilestoneBadgedChart(theme, chartHeight, this)),
      notice_(plainLabel(this)) {
  setObjectName(QStringLiteral("yearly-net-worth-percentile-chart"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* legend = new QHBoxLayout;
  legend->setSpacing(16);
  legend->addWidget(medianChip_);
  legend->addWidget(bandChip_);
  legend->addStretch(1);
  // The chips were created without a parent; adding the row to this widget's layout gives them
  // one, and with it an owner.
  layout->addLayout(legend);
  layout->addSpacing(12);
  layout->addWidget(badged_);
  layout->addSpacing(10);
  notice_->setObjectName(QStringLiteral("percentile-depletion-notice"));
  notice_->setProperty("textRole", "small");
  notice_->setWordWrap(true);
  layout->addWidget(notice_);
  // Runs an empty input through the usual path, so visibility starts out under the same rules as
  // later updates.
  setInput({});
}

// Asks isHidden and not isVisible, so the answer is right even before the window is shown. The
// texts repeat those given to the chips in the constructor and must be changed together with them.
QStringList YearlyNetWorthPercentileChart::legend() const {
  QStringList labels;
  if (!medianChip_->isHidden()) labels << QStringLiteral("Median run");
  if (!bandChip_->isHidden()) labels << QStringLiteral("Middle 50% of runs");
  return labels;
}

void YearlyNetWorthPercentileChart::setInput(const YearlyNetWorthPercentileChartInput& input) {
  data_ = percentileChartData(input.years, input.percentiles, input.values, input.markers);
  member_ = input.member;
  const bool draws = !data_.drawsNothing();
  medianChip_->setVisible(draws && data_.medianLegend);
  bandChip_->setVisible(draws && data_.band);
  badged_->setVisible(draws);
  notice_->setVisible(draws && data_.notice.has_value());
  // Without a notice the text is cleared, so notice() does not keep the wording of an earlier
  // input.
  notice_->setText(data_.notice ? QString::fromStdString(*data_.notice) : QString());
  // The hidden chart keeps its earlier content; a later input with something to draw replaces it.
  if (!draws) return;

  const ColorScheme& s = theme_.scheme;
  const QColor line = theme_.chartPrimaryLine();
  ChartContent content;
  for (size_t i = 0; i < data_.lines.size(); ++i) {
    // The band's edges only bound it.
    const bool edge = data_.band && i < 2;
    content.series.push_back({data_.lines[i].points, line, edge ? 0 : 2.5, false, false, std::nullopt});
  }
  if (data_.band) content.bandColor = withAlpha(line, bandOpacity);
  content.xLabelInterval = data_.xLabelInterval;
  for (int64_t year : app::chartEventYears(data_.events)) content.verticalLines.push_back(static_cast<double>(year));
  content.leftLabel = [](double value) { return QString::fromStdString(app::formatCurrencyCompactAxis(value * 1000)); };
  content.bottomLabel = [](double value) { return QString::number(static_cast<int64_t>(value)); };
  content.tooltipLines = [this](size_t index) {
    // The index counts points of the last line, and one beyond its end gives an empty tooltip. The
    // point's x is rounded to a whole year, which selects the tooltip's values.
    const auto& top = data_.lines.back().points;
    if (index >= top.size()) return QStringList();
    return percentileChartTooltip(data_, std::llround(top[index].x()), member_);
  };
  content.gridColor = QColor(s.outlineVariant);
  content.labelColor = QColor(s.onSurfaceVariant);
  content.tooltipBackground = withAlpha(QColor(s.surface), 0.95);
  content.tooltipBorder = QColor(s.outlineVariant);
  content.tooltipText = QColor(s.onSurface);
  content.x = data_.x;
  content.y = data_.y;
  badged_->setContent(std::move(content), data_.events);
}

}  // namespace kestrova::ui
