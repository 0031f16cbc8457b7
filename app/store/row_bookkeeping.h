#pragma once

#include <cstdint>
#include <string>

#include "app/store/slot_types.h"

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

  bool operator==(const RowBookkeeping&) const = default;
};

}  // namespace kestrova::app
