#pragma once

#include <QModelIndex>
#include <algorithm>
#include <iterator>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/controls/key_order.h"

namespace kestrova::ui {

// A list or table (`Base`: QAbstractListModel or QAbstractTableModel) whose rows are known by a
// key (`Row::*key`, the same in every set of rows). Another set of rows arrives as changes, so
// that the views keep their current cell, their selection and their place: rows whose key is
// gone are removed, new keys inserted, moved keys moved, and each row that stays takes its next
// version (`takeRow`), which tells the cells that differ. Keys that repeat cannot be followed;
// the model that finds them resets instead.
template <typename Base, typename Row, auto key = &Row::key>
class KeyedRowsModel : public Base {
 public:
  using Key = std::remove_cvref_t<decltype(std::declval<const Row&>().*key)>;

  using Base::Base;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }

  // The row of the key; -1 when no row has it.
  int rowOf(const Key& wanted) const {
    const auto found = std::ranges::find(rows_, wanted, key);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
  }

 protected:
  static std::vector<Key> keysOf(const std::vector<Row>& rows) {
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const Row& row : rows) keys.push_back(row.*key);
    return keys;
  }

  static bool keysRepeat(const std::vector<Row>& rows) { return ui::keysRepeat(keysOf(rows)); }

  // Both sets hold each key once.
  void changeRows(std::vector<Row> next) {
    removeRowsMissingFrom(next);
    placeRowsOf(next);
  }

  // Takes the next version of the row at `row`, telling the views the cells that differ.
  virtual void takeRow(int row, Row& next) = 0;

  std::vector<Row> rows_;

 private:
  static std::set<Key> keySetOf(const std::vector<Row>& rows) {
    std::set<Key> keys;
    for (const Row& row : rows) keys.insert(row.*key);
    return keys;
  }

  // From the end, so that the rows still to look at keep their places.
  void removeRowsMissingFrom(const std::vector<Row>& next) {
    const std::set<Key> kept = keySetOf(next);
    const auto missing = [&kept](const Row& row) { return !kept.contains(row.*key); };
    int last = rowCount() - 1;
    while (last >= 0) {
      if (!missing(rows_[static_cast<size_t>(last)])) {
        --last;
        continue;
      }
      int first = last;
      while (first > 0 && missing(rows_[static_cast<size_t>(first - 1)])) --first;
      this->beginRemoveRows({}, first, last);
      rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
      this->endRemoveRows();
      last = first - 1;
    }
  }

  // Every shown key is among the next rows: row by row, the next row is the shown one, moves up
  // from further down, or is new, inserted with the new rows that follow it.
  void placeRowsOf(std::vector<Row>& next) {
    const std::set<Key> shown = keySetOf(rows_);
    for (size_t at = 0; at < next.size();) {
      const int row = static_cast<int>(at);
      if (!shown.contains(next[at].*key)) {
        size_t end = at + 1;
        while (end < next.size() && !shown.contains(next[end].*key)) ++end;
        this->beginInsertRows({}, row, static_cast<int>(end) - 1);
        rows_.insert(rows_.begin() + row, std::make_move_iterator(next.begin() + row),
                     std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
        this->endInsertRows();
        at = end;
        continue;
      }
      if (rows_[at].*key != next[at].*key) {
        const auto from = std::ranges::find(rows_.begin() + row, rows_.end(), next[at].*key, key);
        const int fromRow = static_cast<int>(from - rows_.begin());
        this->beginMoveRows({}, fromRow, fromRow, {}, row);
        std::rotate(rows_.begin() + row, from, from + 1);
        this->endMoveRows();
      }
      takeRow(row, next[at]);
      ++at;
    }
  }
};

}  // namespace kestrova::ui
