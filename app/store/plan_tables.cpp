/*
 * Binds four tables to their C++ structs through one column list per table, from which the table
 * definition, the reading of rows and the values for writes are all derived. A list entry pairs an
 * SQL name with a member of the row struct and a member of the companion struct, and the public
 * methods below pass through it. A read runs from a column source through the list into a row; a
 * write runs from a companion's slots through the list to SQL values. The lists sit in
 * function-local statics, built on first use.
 */
#include "app/store/plan_tables.h"

#include "app/store/bookkeeping_columns.h"
#include "app/store/row_sync_states.h"
#include "app/store/sql/record_table.h"

namespace kestrova::app {

namespace {

// Built on the first call and kept until the program ends, so references to it or to its
// definition stay valid. withBookkeeping puts local_id and remote_id before the four columns
// listed here and six more after them, which makes 12 in the table.
const sql::RecordTable<PlanRow, PlanRowsCompanion>& planRecords() {
  using Row = PlanRow;
  using Slots = PlanRowsCompanion;
  static const sql::RecordTable<Row, Slots> table(
      {.name = "plans", .rowName = "PlanRow", .companionName = "PlanRowsCompanion", .primaryKey = "local_id"},
      withBookkeeping<Row, Slots>({
          {"name", &Row::name, &Slots::name},
          {"plan_json", &Row::planJson, &Slots::planJson},
          {"start_day", &Row::startDay, &Slots::startDay},
          {"end_day", &Row::endDay, &Slots::endDay},
      }));
  return table;
}

// A settings row points at its plan through plan_id. The REFERENCES target is plain text that no
// compiler checks, so it has to follow if the plans table or its key is renamed.
const sql::RecordTable<SimulationSettingsRow, SimulationSettingsRowsCompanion>& simulationSettingsRecords() {
  using Row = SimulationSettingsRow;
  using Slots = SimulationSettingsRowsCompanion;
  static const sql::RecordTable<Row, Slots> table(
      {.name = "simulation_settings",
       .rowName = "SimulationSettingsRow",
       .companionName = "SimulationSettingsRowsCompanion",
       .primaryKey = "local_id"},
      withBookkeeping<Row, Slots>({
          {"plan_id", &Row::planId, &Slots::planId, sql::referencing("plans (local_id)")},
          {"settings_json", &Row::settingsJson, &Slots::settingsJson},
      }));
  return table;
}

// The settings travel as a single JSON text, so a new setting needs no new column.
const sql::RecordTable<FinancialSetting, FinancialSettingsCompanion>& financialSettingRecords() {
  using Row = FinancialSetting;
  using Slots = FinancialSettingsCompanion;
  static const sql::RecordTable<Row, Slots> table(
      {.name = "financial_settings",
       .rowName = "FinancialSetting",
       .companionName = "FinancialSettingsCompanion",
       .primaryKey = "local_id"},
      withBookkeeping<Row, Slots>({{"settings_json", &Row::settingsJson, &Slots::settingsJson}}));
  return table;
}

const sql::RecordTable<CurrentFinancialStateRow, CurrentFinancialStatesCompanion>& currentFinancialStateRecords() {
  using Row = CurrentFinancialStateRow;
  using Slots = CurrentFinancialStatesCompanion;
  // This list does without withBookkeeping and so spells out all of its columns. The custom
  // constraint on id carries NOT NULL itself, and its CHECK rejects any id but 'current'; with id
  // as the primary key, the table can hold one row at most.
  static const sql::RecordTable<Row, Slots> table(
      {.name = "current_financial_state",
       .rowName = "CurrentFinancialStateRow",
       .companionName = "CurrentFinancialStatesCompanion",
       .primaryKey = "id"},
      {
          {"id", &Row::id, &Slots::id, {.customConstraint = "NOT NULL CHECK (id = 'current')"}},
          {"snapshot_id", &Row::snapshotId, &Slots::snapshotId, sql::referencing("financial_snapshots (local_id)")},
          {"current_day", &Row::currentDay, &Slots::currentDay},
          {"created_at", &Row::createdAt, &Slots::createdAt},
          {"updated_at", &Row::updatedAt, &Slots::updatedAt},
      });
  return table;
}

}  // namespace

const sql::TableDefinition& planRowsTable() {
  return planRecords().definition();
}

const sql::TableDefinition& simulationSettingsRowsTable() {
  return simulationSettingsRecords().definition();
}

const sql::TableDefinition& financialSettingsTable() {
  return financialSettingRecords().definition();
}

const sql::TableDefinition& currentFinancialStatesTable() {
  return currentFinancialStateRecords().definition();
}

PlanRow PlanRow::read(const sql::ColumnSource& row) {
  return planRecords().read(row);
}

sql::RowValues PlanRow::values() const {
  return planRecords().values(*this);
}

PlanRowsCompanion PlanRowsCompanion::insert(std::string localId, std::string name, std::string planJson,
                                            std::string createdAt, std::string updatedAt, int64_t version) {
  // The caller picks the version here, while the two settings companions below start at 1. The
  // strings arrive by value and are moved on, so a caller that passes temporaries pays for no
  // copy.
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(localId), std::move(createdAt), std::move(updatedAt),
                                                  dirtySyncState, version),
          .name = std::move(name),
          .planJson = std::move(planJson)};
}

sql::Companion PlanRowsCompanion::values() const {
  return planRecords().companion(*this);
}

SimulationSettingsRow SimulationSettingsRow::read(const sql::ColumnSource& row) {
  return simulationSettingsRecords().read(row);
}

sql::RowValues SimulationSettingsRow::values() const {
  return simulationSettingsRecords().values(*this);
}

SimulationSettingsRowsCompanion SimulationSettingsRowsCompanion::insert(std::string localId, std::string planId,
                                                                        std::string settingsJson, std::string createdAt,
                                                                        std::string updatedAt) {
  // planId has to be the local_id of a row in plans, so the plan must be written first where
  // foreign keys are enforced.
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(localId), std::move(createdAt), std::move(updatedAt),
                                                  dirtySyncState, 1),
          .planId = std::move(planId),
          .settingsJson = std::move(settingsJson)};
}

sql::Companion SimulationSettingsRowsCompanion::values() const {
  return simulationSettingsRecords().companion(*this);
}

FinancialSetting FinancialSetting::read(const sql::ColumnSource& row) {
  return financialSettingRecords().read(row);
}

sql::RowValues FinancialSetting::values() const {
  return financialSettingRecords().values(*this);
}

FinancialSettingsCompanion FinancialSettingsCompanion::insert(std::string settingsJson, std::string createdAt,
                                                              std::string updatedAt) {
  // The fixed local_id is what keeps this to a single row: it is the primary key, so a plain
  // INSERT of a second such row fails. The schema itself would accept other ids.
  return {.bookkeeping = BookkeepingSlots::newRow("financial_settings", std::move(createdAt), std::move(updatedAt),
                                                  dirtySyncState, 1),
          .settingsJson = std::move(settingsJson)};
}

sql::Companion FinancialSettingsCompanion::values() const {
  return financialSettingRecords().companion(*this);
}

CurrentFinancialStateRow CurrentFinancialStateRow::read(const sql::ColumnSource& row) {
  return currentFinancialStateRecords().read(row);
}

sql::RowValues CurrentFinancialStateRow::values() const {
  return currentFinancialStateRecords().values(*this);
}

CurrentFinancialStatesCompanion CurrentFinancialStatesCompanion::insert(std::string snapshotId, std::string currentDay,
                                                                        std::string createdAt, std::string updatedAt) {
  // Has to match the literal in the CHECK on id above, or SQLite refuses the row.
  return {.id = "current",
          .snapshotId = std::move(snapshotId),
          .currentDay = std::move(currentDay),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt)};
}

sql::Companion CurrentFinancialStatesCompanion::values() const {
  return currentFinancialStateRecords().companion(*this);
}

}  // namespace kestrova::app
