/*
 * Binds each bookkeeping column name to its row member and its companion slot, in one shared list.
 */
#include "app/store/bookkeeping_columns.h"

namespace kestrova::app {

const std::vector<sql::RecordColumn<RowBookkeeping, BookkeepingSlots>>& bookkeepingColumns() {
  using Row = RowBookkeeping;
  using Slots = BookkeepingSlots;
  // Built on the first call and kept, so the returned reference stays valid. Order matters:
  // withBookkeeping places the first two entries before a table's own columns.
  static const std::vector<sql::RecordColumn<Row, Slots>> columns = {
      {"local_id", &Row::localId, &Slots::localId},       {"remote_id", &Row::remoteId, &Slots::remoteId},
      {"created_at", &Row::createdAt, &Slots::createdAt}, {"updated_at", &Row::updatedAt, &Slots::updatedAt},
      {"deleted_at", &Row::deletedAt, &Slots::deletedAt}, {"sync_state", &Row::syncState, &Slots::syncState},
      {"version", &Row::version, &Slots::version},        {"last_synced_at", &Row::lastSyncedAt, &Slots::lastSyncedAt},
  };
  return columns;
}

}  // namespace kestrova::app
