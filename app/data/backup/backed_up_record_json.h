#pragma once

#include "app/data/backed_up_history_records.h"
#include "app/data/backed_up_plan_record.h"
#include "engine/base/json.h"

// The JSON forms of the records inside a backup and their strict readers. A row record is read by
// its row's own reader over the record's fields (backupfields::RecordFields): the keys in the
// order they are written, failing on the first bad one with its exact message, or with a
// TypeError for an optional text of another kind.
namespace kestrova::app {

// {"plan": the plan's document, "lastModified": written only when present and not empty}.
engine::Json backupJson(const BackedUpPlanRecord& record);
engine::Json backupJson(const BackedUpFinancialEntityRecord& record);
engine::Json backupJson(const BackedUpFinancialSnapshotItemRecord& record);
// The snapshot's columns, then "items".
engine::Json backupJson(const BackedUpFinancialSnapshotRecord& record);

// The plan is read by the tolerant plan decoder; its repairs are not reported. Throws
// DocumentLimitExceeded for a plan past the document limits as written or as decoded.
BackedUpPlanRecord readBackedUpPlanRecord(const engine::Json& object);
BackedUpFinancialEntityRecord readBackedUpEntityRecord(const engine::Json& object);
BackedUpFinancialSnapshotItemRecord readBackedUpSnapshotItemRecord(const engine::Json& object);
// "items" must be a list before any column is read; the items are read last.
BackedUpFinancialSnapshotRecord readBackedUpSnapshotRecord(const engine::Json& object);

}  // namespace kestrova::app
