#pragma once

// The `sync_state` of a synchronisable row after this app wrote it: "dirty" after an insertion
// or a change, "deleted" after a soft delete.
namespace kestrova::app {

inline constexpr const char* dirtySyncState = "dirty";
inline constexpr const char* deletedSyncState = "deleted";

}  // namespace kestrova::app
