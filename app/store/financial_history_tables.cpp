/*
 * Binds three record types and their companions to the SQL tables that hold a net-worth history.
 * One column list per table pairs each column name with a row member and a companion slot. Reading
 * a row, listing its values, converting a companion and handing out the table definition all go
 * through the object built from that list, so they cannot disagree about the columns. Items point
 * to a snapshot and an entity by local_id, which makes the items table depend on the other two.
 */
#include "app/store/financial_history_tables.h"

#include "app/store/bookkeeping_columns.h"
#include "app/store/sql/record_table.h"

namespace kestrova::app {

namespace {

// The table object is built on the first call and lives until the program ends, so references to
// it or its definition stay usable in between. C++ lets only one thread run the initialization
// while others wait, and building it on demand avoids any dependence on the order in which static
// objects of other source files start.
const sql::RecordTable<FinancialEntity, FinancialEntitiesCompanion>& entityRecords() {
  using Row = FinancialEntity;
  using Slots = FinancialEntitiesCompanion;
  // The primary key local_id is not in the list below: withBookkeeping has to supply it together
  // with the other columns shared by these tables.
  static const sql::RecordTable<Row, Slots> table({.name = "financial_entities",
                                                   .rowName = "FinancialEntity",
                                                   .companionName = "FinancialEntitiesCompanion",
                                                   .primaryKey = "local_id"},
                                                  withBookkeeping<Row, Slots>({
                                                      {"entity_kind", &Row::entityKind, &Slots::entityKind},
                                                      {"name", &Row::name, &Slots::name},
                                                      {"entity_type", &Row::entityType, &Slots::entityType},
                                                      {"owner_ids_json", &Row::ownerIdsJson, &Slots::ownerIdsJson},
                                                      {"metadata_json", &Row::metadataJson, &Slots::metadataJson},
                                                  }));
  return table;
}

// The six totals carry sql::zeroed(), so a companion may leave them absent. They are columns of
// their own: nothing in this list derives total_assets or net_worth from the others, so whoever
// fills the slots must supply figures that agree.
const sql::RecordTable<FinancialSnapshotRow, FinancialSnapshotsCompanion>& snapshotRecords() {
  using Row = FinancialSnapshotRow;
  using Slots = FinancialSnapshotsCompanion;
  // The row goes by the name FinancialSnapshot here, without the Row ending of the C++ type.
  static const sql::RecordTable<Row, Slots> table(
      {.name = "financial_snapshots",
       .rowName = "FinancialSnapshot",
       .companionName = "FinancialSnapshotsCompanion",
       .primaryKey = "local_id"},
      withBookkeeping<Row, Slots>({
          {"snapshot_day", &Row::snapshotDay, &Slots::snapshotDay},
          {"source", &Row::source, &Slots::source},
          {"note", &Row::note, &Slots::note},
          {"total_cash", &Row::totalCash, &Slots::totalCash, sql::zeroed()},
          {"total_investments", &Row::totalInvestments, &Slots::totalInvestments, sql::zeroed()},
          {"total_other_assets", &Row::totalOtherAssets, &Slots::totalOtherAssets, sql::zeroed()},
          {"total_assets", &Row::totalAssets, &Slots::totalAssets, sql::zeroed()},
          {"total_debts", &Row::totalDebts, &Slots::totalDebts, sql::zeroed()},
          {"net_worth", &Row::netWorth, &Slots::netWorth, sql::zeroed()},
      }));
  return table;
}

// Kind, name and type are stored in the item itself beside entity_id. An item saved with the name
// "Car" therefore still says "Car" after the entity's own name column is updated to "Old car".
// Unlike the snapshot totals, value has no zero default in this list.
const sql::RecordTable<FinancialSnapshotItem, FinancialSnapshotItemsCompanion>& snapshotItemRecords() {
  using Row = FinancialSnapshotItem;
  using Slots = FinancialSnapshotItemsCompanion;
  static const sql::RecordTable<Row, Slots> table(
      {.name = "financial_snapshot_items",
       .rowName = "FinancialSnapshotItem",
       .companionName = "FinancialSnapshotItemsCompanion",
       .primaryKey = "local_id"},
      withBookkeeping<Row, Slots>({
          {"snapshot_id", &Row::snapshotId, &Slots::snapshotId, sql::referencing("financial_snapshots (local_id)")},
          {"entity_id", &Row::entityId, &Slots::entityId, sql::referencing("financial_entities (local_id)")},
          {"entity_kind", &Row::entityKind, &Slots::entityKind},
          {"name_at_snapshot", &Row::nameAtSnapshot, &Slots::nameAtSnapshot},
          {"type_at_snapshot", &Row::typeAtSnapshot, &Slots::typeAtSnapshot},
          {"value", &Row::value, &Slots::value},
          {"metadata_json", &Row::metadataJson, &Slots::metadataJson},
      }));
  return table;
}

}  // namespace

// Returns a reference into the static table, so the caller neither owns nor frees it; the first
// call may be the one that builds the table.
const sql::TableDefinition& financialEntitiesTable() {
  return entityRecords().definition();
}

const sql::TableDefinition& financialSnapshotsTable() {
  return snapshotRecords().definition();
}

const sql::TableDefinition& financialSnapshotItemsTable() {
  return snapshotItemRecords().definition();
}

// Fills a row through the member pointers of the column list, so a member without an entry there
// is not filled from the source.
FinancialEntity FinancialEntity::read(const sql::ColumnSource& row) {
  return entityRecords().read(row);
}

// Runs the same column list in the other direction, from members to named values; the text, JSON
// and hash forms in the header build on this result.
sql::RowValues FinancialEntity::values() const {
  return entityRecords().values(*this);
}

// Eight of the nine parameters are strings, so two swapped arguments still compile; keep to the
// declared order at each call. ownerIdsJson is not a parameter: its slot stays as
// default-constructed unless the caller sets it on the returned companion.
FinancialEntitiesCompanion FinancialEntitiesCompanion::insert(std::string localId, std::string entityKind,
                                                              std::string name, std::string entityType,
                                                              std::string metadataJson, std::string createdAt,
                                                              std::string updatedAt, std::string syncState,
                                                              int64_t version) {
  // The designated initializers must follow the member order of the struct, so reordering members
  // there means reordering them here. Each string is moved exactly once, into either the
  // bookkeeping or a slot.
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(localId), std::move(createdAt), std::move(updatedAt),
                                                  std::move(syncState), version),
          .entityKind = std::move(entityKind),
          .name = std::move(name),
          .entityType = std::move(entityType),
          .metadataJson = std::move(metadataJson)};
}

// Converts the slots through the column list, which has no entry for rowid among the columns named
// in this file.
sql::Companion FinancialEntitiesCompanion::values() const {
  return entityRecords().companion(*this);
}

FinancialSnapshotRow FinancialSnapshotRow::read(const sql::ColumnSource& row) {
  return snapshotRecords().read(row);
}

sql::RowValues FinancialSnapshotRow::values() const {
  return snapshotRecords().values(*this);
}

// Takes neither the note nor the totals, so a caller who has them sets those slots on the result
// before calling values().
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
  return snapshotRecords().companion(*this);
}

FinancialSnapshotItem FinancialSnapshotItem::read(const sql::ColumnSource& row) {
  return snapshotItemRecords().read(row);
}

sql::RowValues FinancialSnapshotItem::values() const {
  return snapshotItemRecords().values(*this);
}

// Takes a struct in place of a long parameter list, so each string can be named at the call. It
// arrives by value and its strings are moved out; a caller passing an lvalue keeps its own copy
// intact.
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

// A slot added to the struct reaches the database only once the column list in
// snapshotItemRecords() names it as well.
sql::Companion FinancialSnapshotItemsCompanion::values() const {
  return snapshotItemRecords().companion(*this);
}

}  // namespace kestrova::app
