#pragma once

#include <QString>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "ui/text/plan_comparison.h"

namespace kestrova::ui {

// One cell of a comparison line: its text, and whether it is a placeholder for a missing value
// (muted, italic) or a figure to stress (semi-bold).
struct PlanComparisonCell {
  QString text;
  bool placeholder = false;
  bool emphasised = false;

  bool operator==(const PlanComparisonCell&) const = default;
};

// The cells of one line, left to right: plan, ending net worth, success rate (only when shown),
// years covered, first shortfall.
std::vector<PlanComparisonCell> planComparisonCells(const PlanComparisonRow& row, bool showsSuccessRate);

// The headings over those cells.
std::vector<QString> planComparisonHeadings(app::MoneyDisplayMode mode, bool showsSuccessRate);

// Whether the success rate has a column: while some plan has one.
bool planComparisonShowsSuccessRate(const std::vector<PlanComparisonRow>& rows);

}  // namespace kestrova::ui
