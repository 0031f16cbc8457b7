/*
 * Turns each new set of rendered columns into the narrowest model signals it can, and answers
 * views from the set it keeps. setColumns compares the old and new column keys and either resets
 * or walks through four steps: rows, removed columns, inserted columns, then contents. Each step
 * leaves columns_ in a state the next one relies on, so their order matters. data and headerData
 * read the same columns_, which is already updated whenever an end or changed signal goes out.
 */
#include "ui/results/projection_table_model.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls/key_order.h"
#include "ui/text/plain_text.h"

namespace kestrova::ui {
namespace {

Qt::Alignment alignmentOf(const ProjectionColumnRender& column) {
  return (column.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// Age columns share the year's id; their headers tell them apart.
using ColumnKey = std::pair<app::ProjectionColumn, std::string>;

ColumnKey keyOf(const ProjectionColumnRender& column) {
  return {column.id, column.header};
}

std::vector<ColumnKey> keysOf(const ProjectionColumns& columns) {
  std::vector<ColumnKey> keys;
  keys.reserve(columns.columns.size());
  for (const auto& column : columns.columns) keys.push_back(keyOf(column));
  return keys;
}

bool holds(const std::vector<ColumnKey>& keys, const ColumnKey& key) {
  return std::ranges::find(keys, key) != keys.end();
}

// Whether one set becomes the other by removing and inserting columns, with at least one column
// in common.
bool changesInPlace(const std::vector<ColumnKey>& before, const std::vector<ColumnKey>& after) {
  // Without a common column no cell could keep its place, so the caller resets instead.
  return keysChangeInPlace(before, after) && !keysInCommon(before, after).empty();
}

size_t rowsOf(const ProjectionColumns& columns) {
  return columns.columns.empty() ? 0 : columns.columns.front().cells.size();
}

bool sameHeader(const ProjectionColumnRender& a, const ProjectionColumnRender& b) {
  return a.header == b.header && a.tooltip == b.tooltip && a.rightAligned == b.rightAligned && a.width == b.width &&
         a.frozen == b.frozen;
}

}  // namespace

ProjectionTableModel::ProjectionTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ProjectionTableModel::setColumns(ProjectionColumns columns) {
  // Only id and header make a key. A new width or tooltip therefore stays in place, while a
  // renamed header counts as one column gone and another come.
  if (columns_.columns.empty() || columns.columns.empty() || !changesInPlace(keysOf(columns_), keysOf(columns))) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
  } else {
    // Rows go first, while the old columns still stand. rowCount reads the first column, so
    // inserting a longer column at the front before this would change the row count without any
    // row signal.
    resizeRows(rowsOf(columns));
    removeColumnsMissingFrom(columns);
    insertColumnsNewIn(columns);
    takeChangedHeadersAndCells(columns);
    columns_.emptyColumns = std::move(columns.emptyColumns);
  }
  emit columnsSet();
}

void ProjectionTableModel::resizeRows(size_t rows) {
  const size_t current = rowsOf(columns_);
  if (rows == current) return;
  const auto resize = [&] {
    // Resizes every column, not just the first, so that data finds a cell for each row rowCount
    // reports.
    for (auto& column : columns_.columns) column.cells.resize(rows);
  };
  if (rows < current) {
    // Qt takes an inclusive range and wants it announced before the data changes: going from 5
    // rows to 3 removes 3 to 4.
    beginRemoveRows({}, static_cast<int>(rows), static_cast<int>(current) - 1);
    resize();
    endRemoveRows();
  } else {
    // Blank until their cells are taken below.
    beginInsertRows({}, static_cast<int>(current), static_cast<int>(rows) - 1);
    resize();
    endInsertRows();
  }
}

void ProjectionTableModel::removeColumnsMissingFrom(const ProjectionColumns& next) {
  const std::vector<ColumnKey> kept = keysOf(next);
  // Runs from the right, so that erasing a column leaves the indexes still to be visited
  // unchanged.
  for (int column = columnCount() - 1; column >= 0; --column) {
    if (holds(kept, keyOf(columns_.columns[static_cast<size_t>(column)]))) continue;
    beginRemoveColumns({}, column, column);
    columns_.columns.erase(columns_.columns.begin() + column);
    endRemoveColumns();
  }
}

// What is left holds the common columns in their order, so each column of `next` either stands
// at its place already or is new there.
void ProjectionTableModel::insertColumnsNewIn(const ProjectionColumns& next) {
  for (size_t column = 0; column < next.columns.size(); ++column) {
    const bool inPlace =
        column < columns_.columns.size() && keyOf(columns_.columns[column]) == keyOf(next.columns[column]);
    if (inPlace) continue;
    const int at = static_cast<int>(column);
    beginInsertColumns({}, at, at);
    // Copies rather than moves, because takeChangedHeadersAndCells still compares against this
    // column in `next`. Being equal, it then causes no further signal.
    columns_.columns.insert(columns_.columns.begin() + at, next.columns[column]);
    endInsertColumns();
  }
}

void ProjectionTableModel::takeChangedHeadersAndCells(ProjectionColumns& next) {
  for (size_t column = 0; column < next.columns.size(); ++column) {
    // Needs the removals and insertions done: only then does the same index mean the same column
    // on both sides.
    ProjectionColumnRender& shown = columns_.columns[column];
    ProjectionColumnRender& coming = next.columns[column];
    const bool headerChanged = !sameHeader(shown, coming);
    // Every cell answers with its column's alignment and place.
    const bool wholeColumn = shown.rightAligned != coming.rightAligned || shown.frozen != coming.frozen;
    // One range per column covers the first to the last difference. If rows 0 and 4 differ, 0 to 4
    // is reported, with the unchanged rows between; if none differ, `first` stays empty and
    // nothing is sent.
    std::optional<size_t> first;
    size_t last = 0;
    for (size_t row = 0; row < coming.cells.size(); ++row) {
      if (!wholeColumn && row < shown.cells.size() && shown.cells[row] == coming.cells[row]) continue;
      if (!first) first = row;
      last = row;
    }
    // Stored before the signals, since a directly connected view may read the model back while
    // handling them. The comparisons above must come earlier, as the move empties `coming`.
    shown = std::move(coming);
    const int at = static_cast<int>(column);
    if (headerChanged) emit headerDataChanged(Qt::Horizontal, at, at);
    if (first) emit dataChanged(index(static_cast<int>(*first), at), index(static_cast<int>(last), at));
  }
}

int ProjectionTableModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent has no rows.
  if (parent.isValid()) return 0;
  return static_cast<int>(rowsOf(columns_));
}

int ProjectionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.columns.size());
}

QVariant ProjectionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto& column = columns_.columns.at(static_cast<size_t>(index.column()));
  // The row count comes from the first column, so a shorter column answers its absent rows with
  // nothing instead of reading past its end.
  if (static_cast<size_t>(index.row()) >= column.cells.size()) return {};
  const ProjectionCell& cell = column.cells[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(cell.text);
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(column));
    // An absent second line is an invalid QVariant, which readers can tell from an empty string.
    case DeltaRole: return cell.delta ? QVariant(QString::fromStdString(*cell.delta)) : QVariant();
    case AccentRole: return static_cast<int>(cell.accent);
    case DeltaAccentRole: return static_cast<int>(cell.deltaAccent);
    case WeightRole: return cell.weight ? QVariant(*cell.weight) : QVariant();
    case FrozenRole: return column.frozen;
    case Qt::ToolTipRole:
      return cell.tooltip.empty() ? QVariant() : QVariant(plainToolTip(QString::fromStdString(cell.tooltip)));
    case Qt::AccessibleDescriptionRole:
      return cell.tooltip.empty() ? QVariant() : QVariant(QString::fromStdString(cell.tooltip));
    default: return {};
  }
}

QVariant ProjectionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const auto& column = columns_.columns[static_cast<size_t>(section)];
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(column.header);
    case Qt::ToolTipRole: return plainToolTip(QString::fromStdString(column.tooltip));
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(column));
    case FrozenRole: return column.frozen;
    default: return {};
  }
}

}  // namespace kestrova::ui
