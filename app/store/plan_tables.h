/*
 * Pairs a row struct for each table, which holds a stored record, with a companion struct whose
 * slots are filled for a write. Reading goes through the static read; a companion made by insert
 * goes through values() to the statement, and a row's own values() feeds its text, JSON and hash
 * forms. Both structs of a table are wired to SQL in one column list in plan_tables.cpp, so a new
 * column needs a member in each and an entry there.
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

// The tables of plans and settings: plans, simulation_settings, financial_settings and
// current_financial_state.
namespace kestrova::app {

struct PlanRow {
  RowBookkeeping bookkeeping;
  std::string name;
  std::string planJson;
  // May be null, as may endDay, unlike name and planJson, whose columns are NOT NULL.
  NullableText startDay;
  NullableText endDay;

  static PlanRow read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  // This and the two methods after it build a fresh RowValues on each call, so keep the result
  // when it is needed repeatedly.
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  // Takes in the bookkeeping member too, so equal plan content alone does not make two rows equal.
  bool operator==(const PlanRow&) const = default;
};

struct PlanRowsCompanion {
  BookkeepingSlots bookkeeping;
  TextSlot name;
  TextSlot planJson;
  NullableTextSlot startDay;
  NullableTextSlot endDay;
  IntegerSlot rowid;

  // A new plan, marked "dirty"; set startDay, endDay or the deletion mark on the result where needed.
  static PlanRowsCompanion insert(std::string localId, std::string name, std::string planJson, std::string createdAt,
                                  std::string updatedAt, int64_t version);
  sql::Companion values() const;
};

struct SimulationSettingsRow {
  RowBookkeeping bookkeeping;
  // The local_id of a row in plans, as the column's foreign key states.
  std::string planId;
  std::string settingsJson;

  static SimulationSettingsRow read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const SimulationSettingsRow&) const = default;
};

struct SimulationSettingsRowsCompanion {
  BookkeepingSlots bookkeeping;
  TextSlot planId;
  TextSlot settingsJson;
  IntegerSlot rowid;

  // New settings of a plan: "dirty", version 1.
  static SimulationSettingsRowsCompanion insert(std::string localId, std::string planId, std::string settingsJson,
                                                std::string createdAt, std::string updatedAt);
  sql::Companion values() const;
};

struct FinancialSetting {
  RowBookkeeping bookkeeping;
  std::string settingsJson;

  static FinancialSetting read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const FinancialSetting&) const = default;
};

struct FinancialSettingsCompanion {
  BookkeepingSlots bookkeeping;
  TextSlot settingsJson;
  IntegerSlot rowid;

  // The single settings row "financial_settings": "dirty", version 1.
  static FinancialSettingsCompanion insert(std::string settingsJson, std::string createdAt, std::string updatedAt);
  sql::Companion values() const;
};

// Carries no RowBookkeeping: this record has timestamps but no sync state, version or deletion
// mark.
struct CurrentFinancialStateRow {
  std::string id;
  // The local_id of a row in financial_snapshots.
  std::string snapshotId;
  std::string currentDay;
  std::string createdAt;
  std::string updatedAt;

  static CurrentFinancialStateRow read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const CurrentFinancialStateRow&) const = default;
};

struct CurrentFinancialStatesCompanion {
  // insert fills in "current"; a companion built by hand has to use the same value to pass the
  // table's CHECK.
  TextSlot id;
  TextSlot snapshotId;
  TextSlot currentDay;
  TextSlot createdAt;
  TextSlot updatedAt;
  IntegerSlot rowid;

  // The single row "current".
  static CurrentFinancialStatesCompanion insert(std::string snapshotId, std::string currentDay, std::string createdAt,
                                                std::string updatedAt);
  sql::Companion values() const;
};

// These accessors return references to objects with static lifetime, so callers may keep pointers
// to them.
const sql::TableDefinition& planRowsTable();
const sql::TableDefinition& simulationSettingsRowsTable();
const sql::TableDefinition& financialSettingsTable();
const sql::TableDefinition& currentFinancialStatesTable();

}  // namespace kestrova::app
