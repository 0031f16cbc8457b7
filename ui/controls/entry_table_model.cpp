#include "ui/controls/entry_table_model.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace kestrova::ui {

namespace {

std::set<std::string> keysOf(const std::vector<DataRow>& rows) {
  std::set<std::string> keys;
  for (const DataRow& row : rows) keys.insert(row.key);
  return keys;
}

bool keysRepeat(const std::vector<DataRow>& rows) {
  return keysOf(rows).size() != rows.size();
}

QString cellOf(const DataRow& row, size_t column) {
  return column < row.cells.size() ? row.cells[column] : QString();
}

}  // namespace

EntryTableModel::EntryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void EntryTableModel::setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows) {
  if (columns != columns_ || keysRepeat(rows) || keysRepeat(rows_)) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    endResetModel();
  } else {
    removeRowsMissingFrom(rows);
    placeRowsOf(rows);
  }
  emit entriesSet();
}

// From the end, so that the rows still to look at keep their places.
void EntryTableModel::removeRowsMissingFrom(const std::vector<DataRow>& next) {
  const std::set<std::string> kept = keysOf(next);
  const auto missing = [&kept](const DataRow& row) { return !kept.contains(row.key); };
  int last = rowCount() - 1;
  while (last >= 0) {
    if (!missing(rows_[static_cast<size_t>(last)])) {
      --last;
      continue;
    }
    int first = last;
    while (first > 0 && missing(rows_[static_cast<size_t>(first - 1)])) --first;
    beginRemoveRows({}, first, last);
    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
    endRemoveRows();
    last = first - 1;
  }
}

// Every shown key is among the next rows: row by row, the next row is the shown one, moves up
// from further down, or is new, inserted with the new rows that follow it.
void EntryTableModel::placeRowsOf(std::vector<DataRow>& next) {
  std::set<std::string> shown = keysOf(rows_);
  for (size_t at = 0; at < next.size();) {
    const int row = static_cast<int>(at);
    if (!shown.contains(next[at].key)) {
      size_t end = at + 1;
      while (end < next.size() && !shown.contains(next[end].key)) ++end;
      beginInsertRows({}, row, static_cast<int>(end) - 1);
      rows_.insert(rows_.begin() + row, std::make_move_iterator(next.begin() + row),
                   std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
      endInsertRows();
      at = end;
      continue;
    }
    if (rows_[at].key != next[at].key) {
      const auto from = std::find_if(rows_.begin() + row, rows_.end(),
                                     [&key = next[at].key](const DataRow& shownRow) { return shownRow.key == key; });
      const int fromRow = static_cast<int>(from - rows_.begin());
      beginMoveRows({}, fromRow, fromRow, {}, row);
      std::rotate(rows_.begin() + row, from, from + 1);
      endMoveRows();
    }
    takeChangedCells(row, next[at]);
    ++at;
  }
}

void EntryTableModel::takeChangedCells(int row, DataRow& next) {
  DataRow& current = rows_[static_cast<size_t>(row)];
  current.onEdit = std::move(next.onEdit);
  current.onDelete = std::move(next.onDelete);
  std::optional<int> first;
  int last = 0;
  for (size_t column = 0; column < columns_.size(); ++column) {
    if (cellOf(current, column) == cellOf(next, column)) continue;
    if (!first) first = static_cast<int>(column);
    last = static_cast<int>(column);
  }
  current.cells = std::move(next.cells);
  if (first) emit dataChanged(index(row, *first), index(row, last), {Qt::DisplayRole});
}

int EntryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The data columns, the actions button's and the filler.
int EntryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : actionsColumn() + 2;
}

QVariant EntryTableModel::alignment(int column) const {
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
