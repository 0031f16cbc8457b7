/*
 * Sizes and measures the table from a text scale. Heights go through projectionTableRowScale,
 * which stops at 1, while fonts are scaled from a base font. projectionTableText turns finished
 * fonts into a measuring function, so column widths can be worked out from the fonts passed in.
 */
#include "ui/results/projection_table_metrics.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrova::ui {
namespace {

constexpr double rowHeight = 34;
constexpr double rowHeightWithChange = 48;
constexpr double headerHeight = 38;

QFont sized(const QFont& base, double pixels, double textScale, QFont::Weight weight) {
  QFont font = base;
  // Rounds to a whole pixel, halves upward: 11 at scale 1.5 is 16.5 and becomes 17.
  font.setPixelSize(static_cast<int>(std::lround(pixels * textScale)));
  font.setWeight(weight);
  return font;
}

}  // namespace

double projectionTableRowScale(double textScale) {
  return std::max(1.0, textScale * 14 / 14);
}

double projectionTableHeaderHeight(double textScale) {
  return headerHeight * projectionTableRowScale(textScale);
}

double projectionTableBodyHeight(int rowCount, double textScale) {
  return rowCount * rowHeight * projectionTableRowScale(textScale);
}

std::vector<int> projectionTableRowHeights(const std::vector<ProjectionColumnRender>& columns, double textScale) {
  // The first column sets the row count, so no columns means no rows.
  const size_t rows = columns.empty() ? 0 : columns.front().cells.size();
  std::vector<int> heights;
  const double scale = projectionTableRowScale(textScale);
  for (size_t row = 0; row < rows; ++row) {
    const bool hasChange = std::ranges::any_of(
        columns, [&](const ProjectionColumnRender& c) { return row < c.cells.size() && c.cells[row].delta; });
    // Rounds row by row. At scale 1.25 a plain row is 42.5 and becomes 43, so three take 129, not
    // the 127.5 of projectionTableBodyHeight.
    heights.push_back(static_cast<int>(std::lround((hasChange ? rowHeightWithChange : rowHeight) * scale)));
  }
  return heights;
}

ProjectionTableFonts projectionTableFonts(const QFont& base, double textScale) {
  return {sized(base, 12, textScale, QFont::DemiBold), sized(base, 14, textScale, QFont::Normal),
          sized(base, 11, textScale, QFont::Normal)};
}

ProjectionTableText projectionTableText(const ProjectionTableFonts& fonts) {
  // Shared, so copies of the returned function use one set of metrics. The order must match the
  // values of ProjectionTextStyle, which index it.
  auto metrics = std::make_shared<const std::array<QFontMetricsF, 3>>(
      std::array<QFontMetricsF, 3>{QFontMetricsF(fonts.header), QFontMetricsF(fonts.cell), QFontMetricsF(fonts.delta)});
  return {[metrics](ProjectionTextStyle style, const std::string& text) {
    return (*metrics)[static_cast<size_t>(style)].horizontalAdvance(QString::fromStdString(text));
  }};
}

}  // namespace kestrova::ui
