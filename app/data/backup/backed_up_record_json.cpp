#include "app/data/backup/backed_up_record_json.h"

#include "app/data/backup/backup_fields.h"
#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::FormatError;
using engine::Json;
using namespace backupfields;

Json backupJson(const BackedUpPlanRecord& record) {
  Json json = Json::object();
  json["plan"] = record.plan.toJson();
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
  return {engine::FinancialPlan::decode(*plan).plan, engine::jsonread::optionalString(object, "lastModified")};
}

BackedUpFinancialEntityRecord readBackedUpEntityRecord(const Json& object) {
  BackedUpFinancialEntityRecord record;
  record.localId = requiredString(object, "local_id");
  record.remoteId = optionalString(object, "remote_id");
  record.entityKind = requiredString(object, "entity_kind");
  record.name = requiredString(object, "name");
  record.entityType = requiredString(object, "entity_type");
  record.ownerIdsJson = optionalString(object, "owner_ids_json");
  record.metadataJson = requiredString(object, "metadata_json");
  record.createdAt = requiredString(object, "created_at");
  record.updatedAt = requiredString(object, "updated_at");
  record.deletedAt = optionalString(object, "deleted_at");
  record.syncState = requiredString(object, "sync_state");
  record.version = requiredInt(object);
  record.lastSyncedAt = optionalString(object, "last_synced_at");
  return record;
}

BackedUpFinancialSnapshotItemRecord readBackedUpSnapshotItemRecord(const Json& object) {
  BackedUpFinancialSnapshotItemRecord record;
  record.localId = requiredString(object, "local_id");
  record.remoteId = optionalString(object, "remote_id");
  record.snapshotId = requiredString(object, "snapshot_id");
  record.entityId = requiredString(object, "entity_id");
  record.entityKind = requiredString(object, "entity_kind");
  record.nameAtSnapshot = requiredString(object, "name_at_snapshot");
  record.typeAtSnapshot = requiredString(object, "type_at_snapshot");
  record.value = requiredNum(object, "value");
  record.metadataJson = requiredString(object, "metadata_json");
  record.createdAt = requiredString(object, "created_at");
  record.updatedAt = requiredString(object, "updated_at");
  record.deletedAt = optionalString(object, "deleted_at");
  record.syncState = requiredString(object, "sync_state");
  record.version = requiredInt(object);
  record.lastSyncedAt = optionalString(object, "last_synced_at");
  return record;
}

BackedUpFinancialSnapshotRecord readBackedUpSnapshotRecord(const Json& object) {
  const Json* items = engine::jsonread::find(object, "items");
  if (items == nullptr || !items->is_array()) throw FormatError("Backup snapshot is missing items.");
  BackedUpFinancialSnapshotRecord record;
  FinancialSnapshotRow& row = record.snapshot;
  row.localId = requiredString(object, "local_id");
  row.remoteId = optionalString(object, "remote_id");
  row.snapshotDay = requiredString(object, "snapshot_day");
  row.source = requiredString(object, "source");
  row.note = optionalString(object, "note");
  row.totalCash = requiredNum(object, "total_cash");
  row.totalInvestments = requiredNum(object, "total_investments");
  row.totalOtherAssets = requiredNum(object, "total_other_assets");
  row.totalAssets = requiredNum(object, "total_assets");
  row.totalDebts = requiredNum(object, "total_debts");
  row.netWorth = requiredNum(object, "net_worth");
  row.createdAt = requiredString(object, "created_at");
  row.updatedAt = requiredString(object, "updated_at");
  row.deletedAt = optionalString(object, "deleted_at");
  row.syncState = requiredString(object, "sync_state");
  row.version = requiredInt(object);
  row.lastSyncedAt = optionalString(object, "last_synced_at");
  record.items.reserve(items->size());
  for (const Json& item : *items) {
    if (!item.is_object()) throw FormatError("Backup snapshot item must be an object.");
    record.items.push_back(readBackedUpSnapshotItemRecord(item));
  }
  return record;
}

}  // namespace kestrova::app
