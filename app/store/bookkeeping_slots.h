#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/store/row_bookkeeping.h"
#include "app/store/slot_types.h"

namespace kestrova::app {

// The bookkeeping columns of a companion, each absent unless given, and the forms in which the
// writers revise a stored row: every change writes its time, the sync state and the stored
// version plus one.
struct BookkeepingSlots {
  TextSlot localId;
  NullableTextSlot remoteId;
  TextSlot createdAt;
  TextSlot updatedAt;
  NullableTextSlot deletedAt;
  TextSlot syncState;
  IntegerSlot version;
  NullableTextSlot lastSyncedAt;

  // A new row, created and updated at the given times; no deletion mark, nothing synchronised.
  static BookkeepingSlots newRow(std::string localId, std::string createdAt, std::string updatedAt,
                                 std::string syncState, int64_t version);
  // A change of a live row at `at`: "dirty".
  static BookkeepingSlots changed(const RowBookkeeping& stored, std::string at);
  // A change at `at` that also clears a soft deletion, for the writers that find a row by its key
  // whether it is live or not.
  static BookkeepingSlots changedAndUndeleted(const RowBookkeeping& stored, std::string at);
  // A soft deletion at `at`: deleted and updated then, "deleted".
  static BookkeepingSlots softDeleted(const RowBookkeeping& stored, std::string at);
};

}  // namespace kestrova::app
