#include "app/store/financial_history_tables.h"

#include "app/store/column_helpers.h"

namespace kestrova::app {

using namespace columns;
using sql::sqlValue;

const sql::TableDefinition& financialEntitiesTable() {
  static const sql::TableDefinition table{
      .name = "financial_entities",
      .rowName = "FinancialEntity",
      .companionName = "FinancialEntitiesCompanion",
      .columns =
          withBookkeeping({text("entity_kind", "entityKind"), text("name", "name"), text("entity_type", "entityType"),
                           nullableText("owner_ids_json", "ownerIdsJson"), text("metadata_json", "metadataJson")}),
      .primaryKey = "local_id",
  };
  return table;
}

const sql::TableDefinition& financialSnapshotsTable() {
  static const sql::TableDefinition table{
      .name = "financial_snapshots",
      .rowName = "FinancialSnapshot",
      .companionName = "FinancialSnapshotsCompanion",
      .columns = withBookkeeping(
          {text("snapshot_day", "snapshotDay"), text("source", "source"), nullableText("note", "note"),
           zeroedReal("total_cash", "totalCash"), zeroedReal("total_investments", "totalInvestments"),
           zeroedReal("total_other_assets", "totalOtherAssets"), zeroedReal("total_assets", "totalAssets"),
           zeroedReal("total_debts", "totalDebts"), zeroedReal("net_worth", "netWorth")}),
      .primaryKey = "local_id",
  };
  return table;
}

const sql::TableDefinition& financialSnapshotItemsTable() {
  static const sql::TableDefinition table{
      .name = "financial_snapshot_items",
      .rowName = "FinancialSnapshotItem",
      .companionName = "FinancialSnapshotItemsCompanion",
      .columns = withBookkeeping({textReference("snapshot_id", "snapshotId", "financial_snapshots (local_id)"),
                                  textReference("entity_id", "entityId", "financial_entities (local_id)"),
                                  text("entity_kind", "entityKind"), text("name_at_snapshot", "nameAtSnapshot"),
                                  text("type_at_snapshot", "typeAtSnapshot"), real("value", "value"),
                                  text("metadata_json", "metadataJson")}),
      .primaryKey = "local_id",
  };
  return table;
}

FinancialEntity FinancialEntity::read(const sql::RowReader& row) {
  return {row.text("local_id"),
          row.nullableText("remote_id"),
          row.text("entity_kind"),
          row.text("name"),
          row.text("entity_type"),
          row.nullableText("owner_ids_json"),
          row.text("metadata_json"),
          row.text("created_at"),
          row.text("updated_at"),
          row.nullableText("deleted_at"),
          row.text("sync_state"),
          row.integer("version"),
          row.nullableText("last_synced_at")};
}

sql::RowValues FinancialEntity::values() const {
  return {&financialEntitiesTable(),
          {sqlValue(localId), sqlValue(remoteId), sqlValue(entityKind), sqlValue(name), sqlValue(entityType),
           sqlValue(ownerIdsJson), sqlValue(metadataJson), sqlValue(createdAt), sqlValue(updatedAt),
           sqlValue(deletedAt), sqlValue(syncState), sqlValue(version), sqlValue(lastSyncedAt)}};
}

FinancialEntitiesCompanion FinancialEntitiesCompanion::insert(std::string localId, std::string entityKind,
                                                              std::string name, std::string entityType,
                                                              std::string metadataJson, std::string createdAt,
                                                              std::string updatedAt, std::string syncState,
                                                              int64_t version) {
  return {.localId = std::move(localId),
          .entityKind = std::move(entityKind),
          .name = std::move(name),
          .entityType = std::move(entityType),
          .metadataJson = std::move(metadataJson),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt),
          .syncState = std::move(syncState),
          .version = version};
}

sql::Companion FinancialEntitiesCompanion::values() const {
  return {&financialEntitiesTable(),
          {localId.sqlSlot(), remoteId.sqlSlot(), entityKind.sqlSlot(), name.sqlSlot(), entityType.sqlSlot(),
           ownerIdsJson.sqlSlot(), metadataJson.sqlSlot(), createdAt.sqlSlot(), updatedAt.sqlSlot(),
           deletedAt.sqlSlot(), syncState.sqlSlot(), version.sqlSlot(), lastSyncedAt.sqlSlot()},
          rowid.asOptional()};
}

FinancialSnapshotRow FinancialSnapshotRow::read(const sql::RowReader& row) {
  return {row.text("local_id"),
          row.nullableText("remote_id"),
          row.text("snapshot_day"),
          row.text("source"),
          row.nullableText("note"),
          row.real("total_cash"),
          row.real("total_investments"),
          row.real("total_other_assets"),
          row.real("total_assets"),
          row.real("total_debts"),
          row.real("net_worth"),
          row.text("created_at"),
          row.text("updated_at"),
          row.nullableText("deleted_at"),
          row.text("sync_state"),
          row.integer("version"),
          row.nullableText("last_synced_at")};
}

sql::RowValues FinancialSnapshotRow::values() const {
  return {&financialSnapshotsTable(),
          {sqlValue(localId), sqlValue(remoteId), sqlValue(snapshotDay), sqlValue(source), sqlValue(note),
           sqlValue(totalCash), sqlValue(totalInvestments), sqlValue(totalOtherAssets), sqlValue(totalAssets),
           sqlValue(totalDebts), sqlValue(netWorth), sqlValue(createdAt), sqlValue(updatedAt), sqlValue(deletedAt),
           sqlValue(syncState), sqlValue(version), sqlValue(lastSyncedAt)}};
}

FinancialSnapshotsCompanion FinancialSnapshotsCompanion::insert(std::string localId, std::string snapshotDay,
                                                                std::string source, std::string createdAt,
                                                                std::string updatedAt, std::string syncState,
                                                                int64_t version) {
  return {.localId = std::move(localId),
          .snapshotDay = std::move(snapshotDay),
          .source = std::move(source),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt),
          .syncState = std::move(syncState),
          .version = version};
}

sql::Companion FinancialSnapshotsCompanion::values() const {
  return {&financialSnapshotsTable(),
          {localId.sqlSlot(), remoteId.sqlSlot(), snapshotDay.sqlSlot(), source.sqlSlot(), note.sqlSlot(),
           totalCash.sqlSlot(), totalInvestments.sqlSlot(), totalOtherAssets.sqlSlot(), totalAssets.sqlSlot(),
           totalDebts.sqlSlot(), netWorth.sqlSlot(), createdAt.sqlSlot(), updatedAt.sqlSlot(), deletedAt.sqlSlot(),
           syncState.sqlSlot(), version.sqlSlot(), lastSyncedAt.sqlSlot()},
          rowid.asOptional()};
}

FinancialSnapshotItem FinancialSnapshotItem::read(const sql::RowReader& row) {
  return {row.text("local_id"),
          row.nullableText("remote_id"),
          row.text("snapshot_id"),
          row.text("entity_id"),
          row.text("entity_kind"),
          row.text("name_at_snapshot"),
          row.text("type_at_snapshot"),
          row.real("value"),
          row.text("metadata_json"),
          row.text("created_at"),
          row.text("updated_at"),
          row.nullableText("deleted_at"),
          row.text("sync_state"),
          row.integer("version"),
          row.nullableText("last_synced_at")};
}

sql::RowValues FinancialSnapshotItem::values() const {
  return {
      &financialSnapshotItemsTable(),
      {sqlValue(localId), sqlValue(remoteId), sqlValue(snapshotId), sqlValue(entityId), sqlValue(entityKind),
       sqlValue(nameAtSnapshot), sqlValue(typeAtSnapshot), sqlValue(value), sqlValue(metadataJson), sqlValue(createdAt),
       sqlValue(updatedAt), sqlValue(deletedAt), sqlValue(syncState), sqlValue(version), sqlValue(lastSyncedAt)}};
}

FinancialSnapshotItemsCompanion FinancialSnapshotItemsCompanion::insert(FinancialSnapshotItemValues item) {
  return {.localId = std::move(item.localId),
          .snapshotId = std::move(item.snapshotId),
          .entityId = std::move(item.entityId),
          .entityKind = std::move(item.entityKind),
          .nameAtSnapshot = std::move(item.nameAtSnapshot),
          .typeAtSnapshot = std::move(item.typeAtSnapshot),
          .value = item.value,
          .metadataJson = std::move(item.metadataJson),
          .createdAt = std::move(item.createdAt),
          .updatedAt = std::move(item.updatedAt),
          .syncState = std::move(item.syncState),
          .version = item.version};
}

sql::Companion FinancialSnapshotItemsCompanion::values() const {
  return {
      &financialSnapshotItemsTable(),
      {localId.sqlSlot(), remoteId.sqlSlot(), snapshotId.sqlSlot(), entityId.sqlSlot(), entityKind.sqlSlot(),
       nameAtSnapshot.sqlSlot(), typeAtSnapshot.sqlSlot(), value.sqlSlot(), metadataJson.sqlSlot(), createdAt.sqlSlot(),
       updatedAt.sqlSlot(), deletedAt.sqlSlot(), syncState.sqlSlot(), version.sqlSlot(), lastSyncedAt.sqlSlot()},
      rowid.asOptional()};
}

}  // namespace kestrova::app
