/*
 * Builds the shared columns of a row from a database row, and puts them back around a table's own
 * columns, as values and as definitions. All three functions spell out the same order of columns
 * and must change together.
 */
#include "app/store/row_bookkeeping.h"

#include "app/store/column_helpers.h"

namespace kestrova::app {

using sql::sqlValue;

// `readOwnColumns` runs between `remote_id` and `created_at`, so the columns are read in table
// order; the caller stores its own fields from inside it.
RowBookkeeping RowBookkeeping::read(const sql::ColumnSource& row, const std::function<void()>& readOwnColumns) {
  RowBookkeeping bookkeeping;
  bookkeeping.localId = row.text("local_id");
  bookkeeping.remoteId = row.nullableText("remote_id");
  readOwnColumns();
  bookkeeping.createdAt = row.text("created_at");
  bookkeeping.updatedAt = row.text("updated_at");
  bookkeeping.deletedAt = row.nullableText("deleted_at");
  bookkeeping.syncState = row.text("sync_state");
  bookkeeping.version = row.integer("version");
  bookkeeping.lastSyncedAt = row.nullableText("last_synced_at");
  return bookkeeping;
}

// Two values go before `own` and six after it: the four own values of a plan row make twelve.
std::vector<sql::SqlValue> RowBookkeeping::columnValues(std::vector<sql::SqlValue> own) const {
  return aroundOwnColumns<sql::SqlValue>(
      {sqlValue(localId), sqlValue(remoteId), sqlValue(createdAt), sqlValue(updatedAt), sqlValue(deletedAt),
       sqlValue(syncState), sqlValue(version), sqlValue(lastSyncedAt)},
      std::move(own));
}

std::vector<sql::ColumnDefinition> withBookkeeping(std::vector<sql::ColumnDefinition> own) {
  using namespace columns;
  return aroundOwnColumns<sql::ColumnDefinition>(
      {text("local_id", "localId"), nullableText("remote_id", "remoteId"), text("created_at", "createdAt"),
       text("updated_at", "updatedAt"), nullableText("deleted_at", "deletedAt"), text("sync_state", "syncState"),
       integer("version", "version"), nullableText("last_synced_at", "lastSyncedAt")},
      std::move(own));
}

}  // namespace kestrova::app
