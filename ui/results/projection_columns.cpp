/*
 * Turns yearly plan summaries into the formatted columns of the projection table. The summaries
 * first become rows, each holding its year's facts built with the price level the year started at;
 * a baseline run becomes the same kind of facts keyed by year. Each column is then filled from the
 * same rows, so cells with the same index belong to the same year. A cell is formatted and given
 * its change against the baseline before the column is measured and tested for emptiness, since
 * the change counts in both.
 */
#include "ui/results/projection_columns.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "app/shaping/formatting.h"
#include "engine/base/numbers.h"
#include "ui/results/projection_column_catalogue.h"

namespace kestrova::ui {
namespace {

using app::ProjectionColumn;
using app::ProjectionRowFacts;
using C = ProjectionColumn;

// Two 10-pixel cell insets and 2 to spare.
constexpr double cellPadding = 22;
constexpr int changeWeight = 500;
// Doubles as a marker: addDelta and isEmptyColumn recognise a missing figure by comparing the
// cell's text with this string, so cells must be built from it and not from a literal of their
// own.
const std::string notAvailable = "N/A";
// Unlike notAvailable, this counts as a value in isEmptyColumn, so a column of it is not hidden;
// addDelta still adds no change to it.
const std::string missingHistory = "Missing history";

struct Row {
  int64_t year = 0;
  ProjectionRowFacts facts;
};

using FactsByYear = std::map<int64_t, ProjectionRowFacts>;

std::optional<engine::SummarySnapshot> totalsOfYear(const app::AccountTotalsByYear* totals, int64_t year) {
  if (totals == nullptr) return std::nullopt;
  const auto found = totals->find(year);
  return found == totals->end() ? std::nullopt : std::optional(found->second);
}

// The last calendar year in which a member's age is shown, inclusive: born in 1980 with longevity
// 90 gives 2070. A member without a milestone, or with one that has no age, gets the default
// longevity.
int64_t lastYearOf(const engine::UserProfile& user, const engine::PlanMilestones& milestones) {
  const auto milestone = milestones.forUser(user.id);
  const auto longevity = milestone ? milestone->longevityAge : std::nullopt;
  return user.birthYear + longevity.value_or(engine::PlanMilestones::defaultLongevityAge);
}

std::vector<Row> buildRows(const std::vector<engine::ProjectionPeriodSummary>& summaries,
                           const app::AccountTotalsByYear& totals,
                           const std::optional<engine::PlanMilestones>& milestones,
                           const std::vector<engine::UserProfile>& users) {
  // The latest last year among the members, so rows go on while anyone still has an age to show.
  // Without milestones or members it stays unset and no summary is dropped.
  std::optional<int64_t> householdLastYear;
  if (milestones) {
    for (const auto& user : users) {
      const int64_t last = lastYearOf(user, *milestones);
      if (!householdLastYear || last > *householdLastYear) householdLastYear = last;
    }
  }
  std::vector<Row> rows;
  double startIndex = 1;
  for (const auto& summary : summaries) {
    const int64_t year = summary.period.start.year();
    // Takes the previous summary's index as this year's start and keeps this year's for the next
    // one, so the summaries must come in time order: indices 1.02 and 1.10 give starts of 1 and
    // 1.02. It runs before the skip below so that the chain has no gaps.
    const double index = std::exchange(startIndex, summary.relativeInflationIndex);
    if (householdLastYear && year > *householdLastYear) continue;
    rows.push_back({year, ProjectionRowFacts::from(summary, totalsOfYear(&totals, year), index)});
  }
  return rows;
}

FactsByYear baselineFacts(const ProjectionBaseline& baseline) {
  FactsByYear facts;
  const auto* totals = baseline.accountTotalsByYear ? &*baseline.accountTotalsByYear : nullptr;
  double startIndex = 1;
  for (const auto& summary : baseline.summaries) {
    const int64_t year = summary.period.start.year();
    const double index = std::exchange(startIndex, summary.relativeInflationIndex);
    // If a year occurs twice, the later summary wins.
    facts.insert_or_assign(year, ProjectionRowFacts::from(summary, totalsOfYear(totals, year), index));
  }
  return facts;
}

bool isPercent(ProjectionColumn column) {
  return app::projectionFieldUnit(column) == app::ProjectionFieldUnit::percent;
}

std::string formatValue(ProjectionColumn column, double value) {
  return isPercent(column) ? app::formatPercent(value) : app::formatCurrencyWhole(value);
}

ProjectionCell cellOf(ProjectionColumn column, const Row& row, app::MoneyDisplayMode mode) {
  if (column == C::year) return {std::to_string(row.year)};
  // Checked before the value, because the charge can hold a number such as 0 even when the history
  // behind it is missing.
  if (column == C::irmaa && row.facts.summary.irmaaAssessmentStatus == engine::IrmaaAssessmentStatus::missingLookback) {
    return {missingHistory};
  }
  const auto value = row.facts.chartValue(column);
  if (!value) return {notAvailable};
  // Rates leave here, before displayMoney, since inflation must not rescale a percentage.
  if (isPercent(column)) return {app::formatPercent(*value)};
  const double shown = row.facts.displayMoney(mode, column, *value);
  ProjectionCell cell{app::formatCurrencyWhole(shown)};
  if (column == C::netWorthChange) {
    // The colour follows the change shown: in today's money a nominal gain can be a real loss.
    cell.accent = shown >= 0 ? ProjectionCellAccent::positive : ProjectionCellAccent::negative;
    cell.weight = changeWeight;
  }
  return cell;
}

void addDelta(ProjectionCell& cell, ProjectionColumn column, const Row& row, const FactsByYear& baseline,
              app::MoneyDisplayMode mode) {
  if (cell.text.empty() || cell.text == notAvailable || cell.text == missingHistory) return;
  const auto base = baseline.find(row.year);
  if (base == baseline.end()) return;
  const auto current = row.facts.chartValue(column);
  const auto previous = base->second.chartValue(column);
  if (!current || !previous) return;
  // Each side goes through its own run's facts, so in today's money each is converted at its own
  // price level before the subtraction. Rates are subtracted directly: 0.029 − 0.025 = 0.004,
  // shown as +0.4%.
  const double difference = isPercent(column) ? *current - *previous
                                              : row.facts.displayMoney(mode, column, *current) -
                                                    base->second.displayMoney(mode, column, *previous);
  const auto text = app::formatSignedDelta([&](double v) { return formatValue(column, v); }, difference);
  // No text means the difference is too small to show, such as 0.4 in whole currency; the cell
  // then gets neither a second line nor its accent.
  if (!text) return;
  cell.delta = *text;
  cell.deltaAccent = difference > 0 ? ProjectionCellAccent::positive : ProjectionCellAccent::negative;
}

std::string tooltipOf(ProjectionColumn column, bool comparing) {
  std::string tooltip(projectionColumnTooltip(column));
  if (!comparing) return tooltip;
  tooltip += "\n\nThe smaller second line is this year's change against the saved plan";
  if (isPercent(column)) tooltip += " in percentage points";
  return tooltip + ". Blank means no change.";
}

// A first year that starts mid-year books the whole calendar year's flows and tax, while its
// balances and their change start from the run's first day.
std::string firstYearCoverage(int64_t year, const std::optional<engine::DateTime>& balancesFrom) {
  if (!balancesFrom) return {};
  const auto day = balancesFrom->calendarDate();
  if (day.year != year || (day.month == 1 && day.day == 1)) return {};
  const std::string from = app::formatLongDate(*balancesFrom);
  return "Income, expenses and taxes of " + std::to_string(year) +
         " cover the whole calendar year. Balances, net worth and its change count from " + from + ".";
}

double widthOf(const ProjectionColumnRender& column, const ProjectionTableText& text) {
  double width = text.measure(ProjectionTextStyle::header, column.header);
  for (const auto& cell : column.cells) {
    width = std::max(width, text.measure(ProjectionTextStyle::cell, cell.text));
    if (cell.delta) width = std::max(width, text.measure(ProjectionTextStyle::delta, *cell.delta));
  }
  return width + cellPadding;
}

bool isEmptyColumn(const ProjectionColumnRender& column) {
  // all_of holds for an empty range, so a table without rows must be answered here, or its
  // requested columns would count as empty. The exemption of the year also guarantees the caller
  // its leading column.
  if (column.id == C::year || column.id == C::netWorth || column.cells.empty()) return false;
  // Zero is compared as formatted text, so a small amount that reads the same as zero counts as
  // zero too.
  const std::string zero = formatValue(column.id, 0.0);
  return std::ranges::all_of(column.cells, [&](const ProjectionCell& cell) {
    return !cell.delta && (cell.text == zero || cell.text.empty() || cell.text == notAvailable);
  });
}

ProjectionColumnRender ageColumn(const engine::UserProfile& user,
                                 const std::optional<engine::PlanMilestones>& milestones, const std::vector<Row>& rows,
                                 const ProjectionTableText& text) {
  // Without milestones no member's years end.
  const int64_t lastYear = milestones ? lastYearOf(user, *milestones) : std::numeric_limits<int64_t>::max();
  ProjectionColumnRender column{.id = C::year,
                                .header = user.displayName(),
                                .tooltip = "Age of " + user.displayName() + " at the end of the calendar year.",
                                .rightAligned = true,
                                .frozen = true};
  for (const auto& row : rows) {
    // Rows run to the household's last year, so a member whose years end earlier gets blank cells
    // to keep the column in step with the rows. Years before birth would give a negative age and
    // are held at 0.
    column.cells.push_back({row.year <= lastYear ? std::to_string(engine::clampChecked(row.year - user.birthYear,
                                                                                       int64_t{0}, int64_t{150}))
                                                 : std::string()});
  }
  column.width = widthOf(column, text);
  return column;
}

}  // namespace

ProjectionColumns buildProjectionColumns(const app::AccountTotalsByYear& accountTotalsByYear,
                                         app::MoneyDisplayMode mode, bool hideEmptyColumns,
                                         const std::optional<engine::PlanMilestones>& milestones,
                                         const std::vector<engine::ProjectionPeriodSummary>& summaries,
                                         const ProjectionTableText& text, const std::vector<engine::UserProfile>& users,
                                         const app::ProjectionColumnSelection& visibleColumns,
                                         const std::vector<std::string>& visibleUserIds,
                                         const ProjectionBaseline& baseline,
                                         const std::optional<engine::DateTime>& balancesFrom) {
  const std::vector<Row> rows = buildRows(summaries, accountTotalsByYear, milestones, users);
  const FactsByYear base = baselineFacts(baseline);
  // Depends on the baseline having years, not on their matching a row: the tooltips explain the
  // second line even if none appears.
  const bool comparing = !base.empty();

  std::vector<ProjectionColumnRender> ages;
  // Age columns follow the order of the members, not of the chosen ids; an id without a member is
  // ignored.
  for (const auto& user : users) {
    if (std::ranges::find(visibleUserIds, user.id) != visibleUserIds.end()) {
      ages.push_back(ageColumn(user, milestones, rows, text));
    }
  }

  std::vector<ProjectionColumnRender> regular;
  ProjectionColumns result;
  for (ProjectionColumn id : app::projectionColumnDisplayOrder()) {
    // The year passes even when it was not chosen, since the result is built around it.
    if (id != C::year && std::ranges::find(visibleColumns, id) == visibleColumns.end()) continue;
    ProjectionColumnRender column{.id = id,
                                  .header = std::string(projectionColumnLabel(id)),
                                  .tooltip = tooltipOf(id, comparing),
                                  .rightAligned = id != C::year,
                                  .frozen = id == C::year || id == C::netWorth};
    for (const auto& row : rows) {
      ProjectionCell cell = cellOf(id, row, mode);
      if (comparing) addDelta(cell, id, row, base, mode);
      column.cells.push_back(std::move(cell));
    }
    // Without rows the column has no cells, and front() on an empty vector is undefined.
    if (id == C::year && !rows.empty())
      column.cells.front().tooltip = firstYearCoverage(rows.front().year, balancesFrom);
    // Measured after the changes are added, as a second line can be the widest text.
    column.width = widthOf(column, text);
    if (isEmptyColumn(column)) {
      // Recorded before the hiding, so the list is the same whether or not these columns are
      // shown.
      result.emptyColumns.push_back(id);
      if (hideEmptyColumns) continue;
    }
    regular.push_back(std::move(column));
  }

  // The year leads, the age columns follow it, then the rest.
  result.columns.push_back(std::move(regular.front()));
  for (auto& age : ages) result.columns.push_back(std::move(age));
  // Starts at 1 because the first entry, the year, was moved out above. That step relies on the
  // display order beginning with the year and on isEmptyColumn never reporting it as empty.
  for (size_t i = 1; i < regular.size(); ++i) result.columns.push_back(std::move(regular[i]));
  return result;
}

}  // namespace kestrova::ui
