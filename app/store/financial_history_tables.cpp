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

FinancialEntity FinancialEntity::read(const sql::ColumnSource& row) {
  FinancialEntity entity;
  entity.bookkeeping = RowBookkeeping::read(row, [&] {
    entity.entityKind = row.text("entity_kind");
    entity.name = row.text("name");
    entity.entityType = row.text("entity_type");
    entity.ownerIdsJson = row.nullableText("owner_ids_json");
    entity.metadataJson = row.text("metadata_json");
  });
  return entity;
}

sql::RowValues FinancialEntity::values() const {
  return {&financialEntitiesTable(),
          bookkeeping.columnValues({sqlValue(entityKind), sqlValue(name), sqlValue(entityType), sqlValue(ownerIdsJson),
                                    sqlValue(metadataJson)})};
}

FinancialEntitiesCompanion FinancialEntitiesCompanion::insert(std::string localId, std::string entityKind,
                                                              std::string name, std::string entityType,
                                                              std::string metadataJson, std::string createdAt,
                                                              std::string updatedAt, std::string syncState,
                                                              int64_t version) {
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(localId), std::move(createdAt), std::move(updatedAt),
                                                  std::move(syncState), version),
          .entityKind = std::move(entityKind),
          .name = std::move(name),
          .entityType = std::move(entityType),
          .metadataJson = std::move(metadataJson)};
}

sql::Companion FinancialEntitiesCompanion::values() const {
  return {&financialEntitiesTable(),
          bookkeeping.columnSlots({entityKind.sqlSlot(), name.sqlSlot(), entityType.sqlSlot(), ownerIdsJson.sqlSlot(),
                                   metadataJson.sqlSlot()}),
          rowid.asOptional()};
}

FinancialSnapshotRow FinancialSnapshotRow::read(const sql::ColumnSource& row) {
  FinancialSnapshotRow snapshot;
  snapshot.bookkeeping = RowBookkeeping::read(row, [&] {
    snapshot.snapshotDay = row.text("snapshot_day");
    snapshot.source = row.text("source");
    snapshot.note = row.nullableText("note");
    snapshot.totalCash = row.real("total_cash");
    snapshot.totalInvestments = row.real("total_investments");
    snapshot.totalOtherAssets = row.real("total_other_assets");
    snapshot.totalAssets = row.real("total_assets");
    snapshot.totalDebts = row.real("total_debts");
    snapshot.netWorth = row.real("net_worth");
  });
  return snapshot;
}

sql::RowValues FinancialSnapshotRow::values() const {
  return {&financialSnapshotsTable(),
          bookkeeping.columnValues({sqlValue(snapshotDay), sqlValue(source), sqlValue(note), sqlValue(totalCash),
                                    sqlValue(totalInvestments), sqlValue(totalOtherAssets), sqlValue(totalAssets),
                                    sqlValue(totalDebts), sqlValue(netWorth)})};
}

FinancialSnapshotsCompanion FinancialSnapshotsCompanion::insert(std::string localId, std::string snapshotDay,
                                                                std::string source, std::string createdAt,
                                                                std::string updatedAt, std::string syncState,
                                                                int64_t version) {
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(localId), std::move(createdAt), std::move(updatedAt),
                                                  std::move(syncState), version),
          .snapshotDay = std::move(snapshotDay),
          .source = std::move(source)};
}

sql::Companion FinancialSnapshotsCompanion::values() const {
  return {&financialSnapshotsTable(),
          bookkeeping.columnSlots({snapshotDay.sqlSlot(), source.sqlSlot(), note.sqlSlot(), totalCash.sqlSlot(),
                                   totalInvestments.sqlSlot(), totalOtherAssets.sqlSlot(), totalAssets.sqlSlot(),
                                   totalDebts.sqlSlot(), netWorth.sqlSlot()}),
          rowid.asOptional()};
}

FinancialSnapshotItem FinancialSnapshotItem::read(const sql::ColumnSource& row) {
  FinancialSnapshotItem item;
  item.bookkeeping = RowBookkeeping::read(row, [&] {
    item.snapshotId = row.text("snapshot_id");
    item.entityId = row.text("entity_id");
    item.entityKind = row.text("entity_kind");
    item.nameAtSnapshot = row.text("name_at_snapshot");
    item.typeAtSnapshot = row.text("type_at_snapshot");
    item.value = row.real("value");
    item.metadataJson = row.text("metadata_json");
  });
  return item;
}

sql::RowValues FinancialSnapshotItem::values() const {
  return {&financialSnapshotItemsTable(),
          bookkeeping.columnValues({sqlValue(snapshotId), sqlValue(entityId), sqlValue(entityKind),
                                    sqlValue(nameAtSnapshot), sqlValue(typeAtSnapshot), sqlValue(value),
                                    sqlValue(metadataJson)})};
}

FinancialSnapshotItemsCompanion FinancialSnapshotItemsCompanion::insert(FinancialSnapshotItemValues item) {
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(item.localId), std::move(item.createdAt),
                                                  std::move(item.updatedAt), std::move(item.syncState), item.version),
          .snapshotId = std::move(item.snapshotId),
          .entityId = std::move(item.entityId),
          .entityKind = std::move(item.entityKind),
          .nameAtSnapshot = std::move(item.nameAtSnapshot),
          .typeAtSnapshot = std::move(item.typeAtSnapshot),
          .value = item.value,
          .metadataJson = std::move(item.metadataJson)};
}

sql::Companion FinancialSnapshotItemsCompanion::values() const {
  return {
      &financialSnapshotItemsTable(),
      bookkeeping.columnSlots({snapshotId.sqlSlot(), entityId.sqlSlot(), entityKind.sqlSlot(), nameAtSnapshot.sqlSlot(),
                               typeAtSnapshot.sqlSlot(), value.sqlSlot(), metadataJson.sqlSlot()}),
      rowid.asOptional()};
}

}  // namespace kestrova::app
