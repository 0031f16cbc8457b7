#pragma once

#include <cstdint>
#include <string>

#include "app/store/slot_types.h"
#include "app/store/sql/row_reader.h"
#include "app/store/sql/row_values.h"
#include "app/store/sql/table_definition.h"

// The tables of plans and settings: plans, simulation_settings, financial_settings and
// current_financial_state.
namespace kestrova::app {

struct PlanRow {
  std::string localId;
  NullableText remoteId;
  std::string name;
  std::string planJson;
  NullableText startDay;
  NullableText endDay;
  std::string createdAt;
  std::string updatedAt;
  NullableText deletedAt;
  std::string syncState;
  int64_t version = 0;
  NullableText lastSyncedAt;

  static PlanRow read(const sql::RowReader& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const PlanRow&) const = default;
};

struct PlanRowsCompanion {
  TextSlot localId;
  NullableTextSlot remoteId;
  TextSlot name;
  TextSlot planJson;
  NullableTextSlot startDay;
  NullableTextSlot endDay;
  TextSlot createdAt;
  TextSlot updatedAt;
  NullableTextSlot deletedAt;
  TextSlot syncState;
  IntegerSlot version;
  NullableTextSlot lastSyncedAt;
  IntegerSlot rowid;

  // A new plan, marked "dirty"; set startDay, endDay or deletedAt on the result where needed.
  static PlanRowsCompanion insert(std::string localId, std::string name, std::string planJson, std::string createdAt,
                                  std::string updatedAt, int64_t version);
  sql::Companion values() const;
};

struct SimulationSettingsRow {
  std::string localId;
  NullableText remoteId;
  std::string planId;
  std::string settingsJson;
  std::string createdAt;
  std::string updatedAt;
  NullableText deletedAt;
  std::string syncState;
  int64_t version = 0;
  NullableText lastSyncedAt;

  static SimulationSettingsRow read(const sql::RowReader& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const SimulationSettingsRow&) const = default;
};

struct SimulationSettingsRowsCompanion {
  TextSlot localId;
  NullableTextSlot remoteId;
  TextSlot planId;
  TextSlot settingsJson;
  TextSlot createdAt;
  TextSlot updatedAt;
  NullableTextSlot deletedAt;
  TextSlot syncState;
  IntegerSlot version;
  NullableTextSlot lastSyncedAt;
  IntegerSlot rowid;

  // New settings of a plan: "dirty", version 1.
  static SimulationSettingsRowsCompanion insert(std::string localId, std::string planId, std::string settingsJson,
                                                std::string createdAt, std::string updatedAt);
  sql::Companion values() const;
};

struct FinancialSetting {
  std::string localId;
  NullableText remoteId;
  std::string settingsJson;
  std::string createdAt;
  std::string updatedAt;
  NullableText deletedAt;
  std::string syncState;
  int64_t version = 0;
  NullableText lastSyncedAt;

  static FinancialSetting read(const sql::RowReader& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const FinancialSetting&) const = default;
};

struct FinancialSettingsCompanion {
  TextSlot localId;
  NullableTextSlot remoteId;
  TextSlot settingsJson;
  TextSlot createdAt;
  TextSlot updatedAt;
  NullableTextSlot deletedAt;
  TextSlot syncState;
  IntegerSlot version;
  NullableTextSlot lastSyncedAt;
  IntegerSlot rowid;

  // The single settings row "financial_settings": "dirty", version 1.
  static FinancialSettingsCompanion insert(std::string settingsJson, std::string createdAt, std::string updatedAt);
  sql::Companion values() const;
};

struct CurrentFinancialStateRow {
  std::string id;
  std::string snapshotId;
  std::string currentDay;
  std::string createdAt;
  std::string updatedAt;

  static CurrentFinancialStateRow read(const sql::RowReader& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const CurrentFinancialStateRow&) const = default;
};

struct CurrentFinancialStatesCompanion {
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

const sql::TableDefinition& planRowsTable();
const sql::TableDefinition& simulationSettingsRowsTable();
const sql::TableDefinition& financialSettingsTable();
const sql::TableDefinition& currentFinancialStatesTable();

}  // namespace kestrova::app
