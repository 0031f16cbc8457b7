/*
 * Holds each plan's line with all five cells and maps the visible columns onto them, so that the
 * success rate's column can come and go without new lines. setRows builds the next lines, then
 * either resets the model or tells its changes in turn: the column, the rows by key, where takeRow
 * compares a kept line's cells, and last the heading. rowsSet follows on both paths.
 */
#include "ui/results/plan_comparison_model.h"

#include <QFont>
#include <optional>

namespace kestrova::ui {
namespace {

// Where the success rate stands while it has a column; a line always holds its cell there.
constexpr int successRateColumn = 2;
// Has to match what planComparisonCells pushes with the rate shown: columnCount counts from it and
// cellOf reaches index 4.
constexpr size_t cellsOfALine = 5;

std::vector<PlanComparisonLine> linesOf(const std::vector<PlanComparisonRow>& rows) {
  std::vector<PlanComparisonLine> lines;
  lines.reserve(rows.size());
  for (const PlanComparisonRow& row : rows) lines.push_back({row.id, planComparisonCells(row, true)});
  return lines;
}

// Cells and headings both take their side from here, so a heading stands over its figures.
Qt::Alignment alignmentOf(int column) {
  return (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

// Only what the cell changes of the view's font: the view keeps the rest.
QVariant fontOf(const PlanComparisonCell& cell) {
  if (!cell.placeholder && !cell.emphasised) return {};
  QFont font;
  if (cell.placeholder) font.setItalic(true);
  if (cell.emphasised) font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

PlanComparisonModel::PlanComparisonModel(QObject* parent) : KeyedRowsModel(parent) {}

void PlanComparisonModel::setRows(const std::vector<PlanComparisonRow>& rows, app::MoneyDisplayMode mode) {
  std::vector<PlanComparisonLine> next = linesOf(rows);
  const bool showsSuccessRate = planComparisonShowsSuccessRate(rows);
  // Matching by key needs ids that are unique among the held lines and among the next ones.
  // Otherwise the model is reset, which costs the views their selection and current line.
  if (keysRepeat(next) || keysRepeat(rows_)) {
    beginResetModel();
    rows_ = std::move(next);
    mode_ = mode;
    showsSuccessRate_ = showsSuccessRate;
    endResetModel();
  } else {
    // The new column shows the cells the lines hold until their next versions tell what changed.
    showSuccessRate(showsSuccessRate);
    changeRows(std::move(next));
    if (mode != mode_) {
      mode_ = mode;
      emit headerDataChanged(Qt::Horizontal, 1, 1);
    }
  }
  emit rowsSet();
}

void PlanComparisonModel::showSuccessRate(bool shown) {
  if (shown == showsSuccessRate_) return;
  if (shown) {
    // The flag drives columnCount and cellOf, so it changes between begin and end, where Qt
    // expects the count to change.
    beginInsertColumns({}, successRateColumn, successRateColumn);
    showsSuccessRate_ = true;
    endInsertColumns();
  } else {
    beginRemoveColumns({}, successRateColumn, successRateColumn);
    showsSuccessRate_ = false;
    endRemoveColumns();
  }
}

// Tells one span from the first to the last differing column, unchanged ones between them
// included. Only visible cells are compared but all are taken over: when the last rate goes, the
// hidden cell turns from "50.0%" to "Not run" without a signal.
void PlanComparisonModel::takeRow(int row, PlanComparisonLine& next) {
  PlanComparisonLine& current = rows_[static_cast<size_t>(row)];
  std::optional<int> first;
  int last = 0;
  for (int column = 0; column < columnCount(); ++column) {
    const size_t cell = cellOf(column);
    if (current.cells[cell] == next.cells[cell]) continue;
    if (!first) first = column;
    last = column;
  }
  current.cells = std::move(next.cells);
  if (first) emit dataChanged(index(row, *first), index(row, last));
}

// With the rate hidden, columns 2 and 3 show cells 3 and 4, while columns 0 and 1 keep their own.
size_t PlanComparisonModel::cellOf(int column) const {
  const bool afterTheRate = !showsSuccessRate_ && column >= successRateColumn;
  return static_cast<size_t>(afterTheRate ? column + 1 : column);
}

int PlanComparisonModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(showsSuccessRate_ ? cellsOfALine : cellsOfALine - 1);
}

QVariant PlanComparisonModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const PlanComparisonCell& cell = rows_[static_cast<size_t>(index.row())].cells.at(cellOf(index.column()));
  switch (role) {
    case Qt::DisplayRole: return cell.text;
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(index.column()));
    case Qt::FontRole: return fontOf(cell);
    case PlaceholderRole: return cell.placeholder;
    default: return {};
  }
}

QVariant PlanComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  // A heading wraps, as its line's cells do, when its column is narrow.
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(section) | Qt::TextWordWrap);
  if (role != Qt::DisplayRole) return {};
  return planComparisonHeadings(mode_, showsSuccessRate_).at(static_cast<size_t>(section));
}

}  // namespace kestrova::ui
