#pragma once

#include <QAbstractTableModel>
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace kestrova::ui {

// A table whose rows are known by a key (`Row::key`, the same in every set of rows). Another set
// of rows arrives as changes, so that the views keep their current cell, their selection and
// their place: rows whose key is gone are removed, new keys inserted, moved keys moved, and each
// row that stays takes its next version (`takeRow`), which tells the cells that differ. Keys that
// repeat cannot be followed; the model that finds them resets instead.
template <typename Row>
class KeyedRowsTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }

  // The row of the key; -1 when no row has it.
  int rowOf(const std::string& key) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&key](const Row& row) { return row.key == key; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
  }

 protected:
  static bool keysRepeat(const std::vector<Row>& rows) { return keysOf(rows).size() != rows.size(); }

  // Both sets hold each key once.
  void changeRows(std::vector<Row> next) {
    removeRowsMissingFrom(next);
    placeRowsOf(next);
  }

  // Takes the next version of the row at `row`, telling the views the cells that differ.
  virtual void takeRow(int row, Row& next) = 0;

  std::vector<Row> rows_;

 private:
  static std::set<std::string> keysOf(const std::vector<Row>& rows) {
    std::set<std::string> keys;
    for (const Row& row : rows) keys.insert(row.key);
    return keys;
  }

  // From the end, so that the rows still to look at keep their places.
  void removeRowsMissingFrom(const std::vector<Row>& next) {
    const std::set<std::string> kept = keysOf(next);
    const auto missing = [&kept](const Row& row) { return !kept.contains(row.key); };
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
  void placeRowsOf(std::vector<Row>& next) {
    const std::set<std::string> shown = keysOf(rows_);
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
                                       [&key = next[at].key](const Row& shownRow) { return shownRow.key == key; });
        const int fromRow = static_cast<int>(from - rows_.begin());
        beginMoveRows({}, fromRow, fromRow, {}, row);
        std::rotate(rows_.begin() + row, from, from + 1);
        endMoveRows();
      }
      takeRow(row, next[at]);
      ++at;
    }
  }
};

}  // namespace kestrova::ui
