/*
 * Builds the bookkeeping part of a write, either for a new row or from the stored row being
 * revised. Slots not named in an initializer keep their defaults, so a revision doesn't supply the
 * row's ids or creation time.
 */
#include "app/store/bookkeeping_slots.h"

#include <utility>

#include "app/store/row_sync_states.h"

namespace kestrova::app {

BookkeepingSlots BookkeepingSlots::newRow(std::string localId, std::string createdAt, std::string updatedAt,
                                          std::string syncState, int64_t version) {
  return {.localId = std::move(localId),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt),
          .syncState = std::move(syncState),
          .version = version};
}

// A stored version of 4 is written as 5; the stored row itself is not modified.
BookkeepingSlots BookkeepingSlots::changed(const RowBookkeeping& stored, std::string at) {
  return {.updatedAt = std::move(at), .syncState = dirtySyncState, .version = stored.version + 1};
}

BookkeepingSlots BookkeepingSlots::changedAndUndeleted(const RowBookkeeping& stored, std::string at) {
  BookkeepingSlots slots = changed(stored, std::move(at));
  slots.deletedAt = std::nullopt;
  return slots;
}

BookkeepingSlots BookkeepingSlots::softDeleted(const RowBookkeeping& stored, std::string at) {
  // The time is copied, not moved, because two slots need it.
  return {.updatedAt = at, .deletedAt = at, .syncState = deletedSyncState, .version = stored.version + 1};
}

}  // namespace kestrova::app
