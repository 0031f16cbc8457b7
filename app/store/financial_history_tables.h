/*
 * Declares each table twice over: a row struct with a plain value per column, and a companion
 * whose slots can be left absent for writing. Rows come from read() and go back out through
 * values(), on which their text, JSON and hash forms rest. Companions start from insert(), which
 * asks for the columns a new row needs, and end in values(). A new column needs a member in both
 * structs and an entry in the table's column list, or it is not stored.
 */
#pragma once

#include <cstdint>
#include <string>

#include "app/store/bookkeeping_slots.h"
#include "app/store/row_bookkeeping.h"
#include "app/store/slot_types.h"
#include "app/store/sql/column_source.h"
#include "app/store/sql/row_values.h"
#include "app/store/sql/table_definition.h"

// The tables of the recorded net-worth history: financial_entities, financial_snapshots and
// financial_snapshot_items.
namespace kestrova::app {

// A complete row as read from financial_entities; snapshot items refer to it by its local_id.
struct FinancialEntity {
  RowBookkeeping bookkeeping;
  std::string entityKind;
  std::string name;
  std::string entityType;
  // The only column of its own that may be null, which is why insert() does not ask for it.
  NullableText ownerIdsJson;
  std::string metadataJson;

  static FinancialEntity read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  // Compares the bookkeeping too, so two entities with the same name and kind but different
  // bookkeeping are unequal.
  bool operator==(const FinancialEntity&) const = default;
};

// The write side of FinancialEntity, with a slot in place of each value.
struct FinancialEntitiesCompanion {
  BookkeepingSlots bookkeeping;
  TextSlot entityKind;
  TextSlot name;
  TextSlot entityType;
  NullableTextSlot ownerIdsJson;
  TextSlot metadataJson;
  // Has no counterpart in the row struct, and insert() leaves it untouched.
  IntegerSlot rowid;

  static FinancialEntitiesCompanion insert(std::string localId, std::string entityKind, std::string name,
                                           std::string entityType, std::string metadataJson, std::string createdAt,
                                           std::string updatedAt, std::string syncState, int64_t version);
  sql::Companion values() const;
};

// Stores the totals as numbers of their own; reading a row does not add up its items.
struct FinancialSnapshotRow {
  RowBookkeeping bookkeeping;
  std::string snapshotDay;
  std::string source;
  NullableText note;
  double totalCash = 0;
  double totalInvestments = 0;
  double totalOtherAssets = 0;
  double totalAssets = 0;
  double totalDebts = 0;
  double netWorth = 0;

  static FinancialSnapshotRow read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  // The doubles are compared exactly: a total computed as 0.1 + 0.2 differs from one stored as
  // 0.3.
  bool operator==(const FinancialSnapshotRow&) const = default;
};

// Its total slots may stay absent, whereas the totals in FinancialSnapshotRow always hold a
// number.
struct FinancialSnapshotsCompanion {
  BookkeepingSlots bookkeeping;
  TextSlot snapshotDay;
  TextSlot source;
  NullableTextSlot note;
  RealSlot totalCash;
  RealSlot totalInvestments;
  RealSlot totalOtherAssets;
  RealSlot totalAssets;
  RealSlot totalDebts;
  RealSlot netWorth;
  IntegerSlot rowid;

  // Absent totals are written as 0.0 by the database.
  static FinancialSnapshotsCompanion insert(std::string localId, std::string snapshotDay, std::string source,
                                            std::string createdAt, std::string updatedAt, std::string syncState,
                                            int64_t version);
  sql::Companion values() const;
};

// One entity's value within one snapshot, tied to both by their local_id.
struct FinancialSnapshotItem {
  RowBookkeeping bookkeeping;
  std::string snapshotId;
  std::string entityId;
  std::string entityKind;
  // The item's own copy, not looked up through entityId when the row is read.
  std::string nameAtSnapshot;
  std::string typeAtSnapshot;
  double value = 0;
  std::string metadataJson;

  static FinancialSnapshotItem read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const FinancialSnapshotItem&) const = default;
};

// The arguments of FinancialSnapshotItemsCompanion::insert, all required.
struct FinancialSnapshotItemValues {
  std::string localId;
  std::string snapshotId;
  std::string entityId;
  std::string entityKind;
  std::string nameAtSnapshot;
  std::string typeAtSnapshot;
  double value = 0;
  std::string metadataJson;
  std::string createdAt;
  std::string updatedAt;
  std::string syncState;
  int64_t version = 0;
};

// Has no nullable slot among its own columns, so insert() fills everything but rowid.
struct FinancialSnapshotItemsCompanion {
  BookkeepingSlots bookkeeping;
  TextSlot snapshotId;
  TextSlot entityId;
  TextSlot entityKind;
  TextSlot nameAtSnapshot;
  TextSlot typeAtSnapshot;
  RealSlot value;
  TextSlot metadataJson;
  IntegerSlot rowid;

  static FinancialSnapshotItemsCompanion insert(FinancialSnapshotItemValues item);
  sql::Companion values() const;
};

// The definitions of the three tables, with the two that items refer to ahead of the items table;
// each reference stays valid until the program ends.
const sql::TableDefinition& financialEntitiesTable();
const sql::TableDefinition& financialSnapshotsTable();
const sql::TableDefinition& financialSnapshotItemsTable();

}  // namespace kestrova::app
