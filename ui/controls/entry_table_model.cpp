/*
 * Holds a table's columns and rows and tells views of a new set in as little as it can. setEntries
 * either resets the model or has changeRows work out the differences by key, with takeRow taking
 * over the new contents of a row that stays. Both ways end in entriesSet.
 */
#include "ui/controls/entry_table_model.h"

#include <optional>

namespace kestrova::ui {

namespace {

// A row may have fewer cells than there are columns; the rest read as empty.
QString cellOf(const DataRow& row, size_t column) {
  return column < row.cells.size() ? row.cells[column] : QString();
}

}  // namespace

EntryTableModel::EntryTableModel(QObject* parent) : KeyedRowsModel(parent) {}

void EntryTableModel::setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows) {
  // Rows are matched by key, so a key that repeats in either the old or the new set leaves no
  // single match.
  if (columns != columns_ || keysRepeat(rows) || keysRepeat(rows_)) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    endResetModel();
  } else {
    changeRows(std::move(rows));
  }
  emit entriesSet();
}

void EntryTableModel::takeRow(int row, DataRow& next) {
  DataRow& current = rows_[static_cast<size_t>(row)];
  // Taken even when no text differs: callbacks can't be compared, and new ones may capture
  // something else.
  current.onEdit = std::move(next.onEdit);
  current.onDelete = std::move(next.onDelete);
  std::optional<int> first;
  int last = 0;
  for (size_t column = 0; column < columns_.size(); ++column) {
    // One range covers the first to the last changed column, so changes in 0 and 2 report 1 as
    // well.
    if (cellOf(current, column) == cellOf(next, column)) continue;
    if (!first) first = static_cast<int>(column);
    last = static_cast<int>(column);
  }
  // Stored before dataChanged is emitted, because views may read the cells while handling it.
  current.cells = std::move(next.cells);
  if (first) emit dataChanged(index(row, *first), index(row, last), {Qt::DisplayRole});
}

// The data columns, the actions button's and the filler.
int EntryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : actionsColumn() + 2;
}

QVariant EntryTableModel::alignment(int column) const {
  // The actions column and the filler have no entry in columns_, so the bound is checked before
  // indexing.
  const bool figures = column < actionsColumn() && columns_[static_cast<size_t>(column)].figures;
  return QVariant::fromValue((figures ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role == Qt::TextAlignmentRole) return alignment(index.column());
  if (role != Qt::DisplayRole || index.column() >= actionsColumn()) return {};
  return cellOf(rows_[static_cast<size_t>(index.row())], static_cast<size_t>(index.column()));
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const bool dataColumn = section < actionsColumn();
  if (role == Qt::TextAlignmentRole && dataColumn) return alignment(section);
  if (role != Qt::DisplayRole) return {};
  return dataColumn ? columns_[static_cast<size_t>(section)].label : QString();
}

}  // namespace kestrova::ui
