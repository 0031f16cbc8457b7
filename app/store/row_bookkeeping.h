#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/slot_types.h"
#include "app/store/sql/column_source.h"
#include "app/store/sql/sql_value.h"
#include "app/store/sql/table_definition.h"

// The columns that every table of user records carries besides its own: the row's id, its
// times, its soft-deletion mark, its sync state and revision, and two columns kept for a
// synchronisation that the app does not perform. In the table, in a row's text and JSON forms
// and in a backup, `local_id` and `remote_id` come first and the other six last, after the
// table's own columns.
namespace kestrova::app {

struct RowBookkeeping {
  std::string localId;
  NullableText remoteId;
  std::string createdAt;
  std::string updatedAt;
  NullableText deletedAt;
  std::string syncState;
  int64_t version = 0;
  NullableText lastSyncedAt;

  // Reads `local_id` and `remote_id`, then the table's own columns through `readOwnColumns`,
  // then the other six: every column in table order, so a source that stops at the first bad
  // column names the first in that order.
  static RowBookkeeping read(const sql::ColumnSource& row, const std::function<void()>& readOwnColumns);
  // Every value of the row in column order, the table's own in their place.
  std::vector<sql::SqlValue> columnValues(std::vector<sql::SqlValue> own) const;

  bool operator==(const RowBookkeeping&) const = default;
};

// The eight entries of the bookkeeping columns, given in the order of RowBookkeeping's fields,
// placed around the entries of a table's own columns.
template <typename T>
std::vector<T> aroundOwnColumns(std::array<T, 8> bookkeeping, std::vector<T> own) {
  std::vector<T> all;
  all.reserve(bookkeeping.size() + own.size());
  all.push_back(std::move(bookkeeping[0]));
  all.push_back(std::move(bookkeeping[1]));
  for (T& entry : own) all.push_back(std::move(entry));
  for (size_t i = 2; i < bookkeeping.size(); ++i) all.push_back(std::move(bookkeeping[i]));
  return all;
}

// The column definitions of a table of user records, its own in their place.
std::vector<sql::ColumnDefinition> withBookkeeping(std::vector<sql::ColumnDefinition> own);

}  // namespace kestrova::app
