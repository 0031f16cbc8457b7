/*
 * Writes the records of a backup as JSON objects and reads them back. Row records go out through
 * rowJson and come in through their row's own reader, while plans and snapshots nest such content
 * with one further key. The shape checks throw instead of skipping an entry, so one misshapen
 * record ends the read.
 */
#include "app/data/backup/backed_up_record_json.h"

#include <utility>

#include "app/data/backup/backup_fields.h"
#include "app/plan/document_limits.h"
#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::FormatError;
using engine::Json;
using namespace backupfields;

Json backupJson(const BackedUpPlanRecord& record) {
  Json json = Json::object();
  json["plan"] = record.plan.toJson();
  // An absent and an empty value both leave the key out, so the two cannot be told apart after a
  // round trip.
  if (record.lastModified && !record.lastModified->empty()) json["lastModified"] = *record.lastModified;
  return json;
}

Json backupJson(const BackedUpFinancialEntityRecord& record) {
  return rowJson(record.values());
}

Json backupJson(const BackedUpFinancialSnapshotItemRecord& record) {
  return rowJson(record.values());
}

Json backupJson(const BackedUpFinancialSnapshotRecord& record) {
  Json json = rowJson(record.snapshot.values());
  Json items = Json::array();
  for (const auto& item : record.items) items.push_back(backupJson(item));
  json["items"] = std::move(items);
  return json;
}

BackedUpPlanRecord readBackedUpPlanRecord(const Json& object) {
  const Json* plan = engine::jsonread::find(object, "plan");
  if (plan == nullptr || !plan->is_object()) throw FormatError("Backup plan entry is missing a plan object.");
  engine::FinancialPlan decoded = engine::FinancialPlan::decode(*plan).plan;
  // Takes the raw JSON as well as the decoded plan, and has to run before the return moves decoded
  // away.
  requireWithinLimits(*plan, decoded);
  return {std::move(decoded), engine::jsonread::optionalString(object, "lastModified")};
}

BackedUpFinancialEntityRecord readBackedUpEntityRecord(const Json& object) {
  return FinancialEntity::read(RecordFields(object));
}

BackedUpFinancialSnapshotItemRecord readBackedUpSnapshotItemRecord(const Json& object) {
  return FinancialSnapshotItem::read(RecordFields(object));
}

BackedUpFinancialSnapshotRecord readBackedUpSnapshotRecord(const Json& object) {
  const Json* items = engine::jsonread::find(object, "items");
  if (items == nullptr || !items->is_array()) throw FormatError("Backup snapshot is missing items.");
  BackedUpFinancialSnapshotRecord record{FinancialSnapshotRow::read(RecordFields(object)), {}};
  record.items.reserve(items->size());
  for (const Json& item : *items) {
    // Checked ahead of the item reader, so a list such as [5] fails with this message.
    if (!item.is_object()) throw FormatError("Backup snapshot item must be an object.");
    record.items.push_back(readBackedUpSnapshotItemRecord(item));
  }
  return record;
}

}  // namespace kestrova::app
