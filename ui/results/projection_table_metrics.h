#pragma once

#include <QFont>
#include <vector>

#include "ui/results/projection_columns.h"

// Sizes and text styles of the year-by-year table, growing with the text scale and never
// shrinking below their base sizes.
namespace kestrova::ui {

double projectionTableRowScale(double textScale);
double projectionTableHeaderHeight(double textScale);
// The body's height when no row has a second line.
double projectionTableBodyHeight(int rowCount, double textScale);
// 34 per row at scale 1, or 48 for a row in which any column's cell has a second line.
std::vector<int> projectionTableRowHeights(const std::vector<ProjectionColumnRender>& columns, double textScale);

struct ProjectionTableFonts {
  QFont header;
  QFont cell;
  QFont delta;
};

// The header at 12 pixels and weight 600, cells at 14, second lines at 11, all scaled.
ProjectionTableFonts projectionTableFonts(const QFont& base, double textScale);
// Measures with those fonts.
ProjectionTableText projectionTableText(const ProjectionTableFonts& fonts);

}  // namespace kestrova::ui
