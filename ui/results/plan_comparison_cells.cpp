/*
 * Turns one plan's figures into the texts of its line and builds the headings over them. Cells and
 * headings are pushed in the same order and take the same showsSuccessRate flag, so a caller has
 * to pass one value to both or the texts shift against their titles. A figure that is absent still
 * gets its cell, worded as a placeholder.
 */
#include "ui/results/plan_comparison_cells.h"

#include <algorithm>

#include "app/shaping/formatting.h"

namespace kestrova::ui {
namespace {

constexpr const char* running = "Running…";
constexpr const char* notAvailable = "Not available";

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// The projection decides the wording: a row without one reads "Running…", a row that has one but
// lacks the figure reads "Not available".
PlanComparisonCell missing(const PlanComparisonRow& row) {
  return {.text = QString::fromUtf8(row.projection ? notAvailable : running), .placeholder = true};
}

}  // namespace

std::vector<PlanComparisonCell> planComparisonCells(const PlanComparisonRow& row, bool showsSuccessRate) {
  std::vector<PlanComparisonCell> cells;
  cells.push_back({.text = qs(row.name), .emphasised = true});
  cells.push_back(row.endingNetWorth ? PlanComparisonCell{.text = qs(app::formatCurrencyCompact(*row.endingNetWorth))}
                                     : missing(row));
  if (showsSuccessRate) {
    cells.push_back(row.successRate ? PlanComparisonCell{.text = qs(app::formatSimulationSuccessRate(*row.successRate))}
                                    : PlanComparisonCell{.text = QStringLiteral("Not run"), .placeholder = true});
  }
  const std::optional<int64_t> years = row.yearsCovered();
  cells.push_back(years ? PlanComparisonCell{.text = QString::number(*years) + QStringLiteral(" years")}
                        : missing(row));
  // The projection is tested first because an empty shortfall year alone cannot tell a plan that
  // lasts from one still running.
  if (!row.projection) {
    cells.push_back({.text = QString::fromUtf8(running), .placeholder = true});
  } else if (const std::optional<int64_t> shortfall = row.firstShortfallYear()) {
    cells.push_back({.text = QString::number(*shortfall), .emphasised = true});
  } else {
    cells.push_back({.text = QStringLiteral("None")});
  }
  return cells;
}

std::vector<QString> planComparisonHeadings(app::MoneyDisplayMode mode, bool showsSuccessRate) {
  std::vector<QString> headings{QStringLiteral("Plan"), qs(app::projectionLabel(mode))};
  if (showsSuccessRate) headings.push_back(QStringLiteral("Success rate"));
  headings.push_back(QStringLiteral("Years covered"));
  headings.push_back(QStringLiteral("First shortfall"));
  return headings;
}

// Presence counts, not the value: a rate of 0 still brings the column, and no rows give false.
bool planComparisonShowsSuccessRate(const std::vector<PlanComparisonRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const PlanComparisonRow& row) { return row.successRate; });
}

}  // namespace kestrova::ui
