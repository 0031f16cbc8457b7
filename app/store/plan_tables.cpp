#include "app/store/plan_tables.h"

#include "app/store/column_helpers.h"
#include "app/store/row_sync_states.h"

namespace kestrova::app {

using namespace columns;
using sql::sqlValue;

const sql::TableDefinition& planRowsTable() {
  static const sql::TableDefinition table{
      .name = "plans",
      .rowName = "PlanRow",
      .companionName = "PlanRowsCompanion",
      .columns = withBookkeeping({text("name", "name"), text("plan_json", "planJson"),
                                  nullableText("start_day", "startDay"), nullableText("end_day", "endDay")}),
      .primaryKey = "local_id",
  };
  return table;
}

const sql::TableDefinition& simulationSettingsRowsTable() {
  static const sql::TableDefinition table{
      .name = "simulation_settings",
      .rowName = "SimulationSettingsRow",
      .companionName = "SimulationSettingsRowsCompanion",
      .columns = withBookkeeping(
          {textReference("plan_id", "planId", "plans (local_id)"), text("settings_json", "settingsJson")}),
      .primaryKey = "local_id",
  };
  return table;
}

const sql::TableDefinition& financialSettingsTable() {
  static const sql::TableDefinition table{
      .name = "financial_settings",
      .rowName = "FinancialSetting",
      .companionName = "FinancialSettingsCompanion",
      .columns = withBookkeeping({text("settings_json", "settingsJson")}),
      .primaryKey = "local_id",
  };
  return table;
}

const sql::TableDefinition& currentFinancialStatesTable() {
  static const sql::TableDefinition table{
      .name = "current_financial_state",
      .rowName = "CurrentFinancialStateRow",
      .companionName = "CurrentFinancialStatesCompanion",
      .columns =
          {
              {.name = "id", .field = "id", .customConstraint = "NOT NULL CHECK (id = 'current')"},
              textReference("snapshot_id", "snapshotId", "financial_snapshots (local_id)"),
              text("current_day", "currentDay"),
              text("created_at", "createdAt"),
              text("updated_at", "updatedAt"),
          },
      .primaryKey = "id",
  };
  return table;
}

PlanRow PlanRow::read(const sql::ColumnSource& row) {
  PlanRow plan;
  plan.bookkeeping = RowBookkeeping::read(row, [&] {
    plan.name = row.text("name");
    plan.planJson = row.text("plan_json");
    plan.startDay = row.nullableText("start_day");
    plan.endDay = row.nullableText("end_day");
  });
  return plan;
}

sql::RowValues PlanRow::values() const {
  return {&planRowsTable(),
          bookkeeping.columnValues({sqlValue(name), sqlValue(planJson), sqlValue(startDay), sqlValue(endDay)})};
}

PlanRowsCompanion PlanRowsCompanion::insert(std::string localId, std::string name, std::string planJson,
                                            std::string createdAt, std::string updatedAt, int64_t version) {
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(localId), std::move(createdAt), std::move(updatedAt),
                                                  dirtySyncState, version),
          .name = std::move(name),
          .planJson = std::move(planJson)};
}

sql::Companion PlanRowsCompanion::values() const {
  return {&planRowsTable(),
          bookkeeping.columnSlots({name.sqlSlot(), planJson.sqlSlot(), startDay.sqlSlot(), endDay.sqlSlot()}),
          rowid.asOptional()};
}

SimulationSettingsRow SimulationSettingsRow::read(const sql::ColumnSource& row) {
  SimulationSettingsRow settings;
  settings.bookkeeping = RowBookkeeping::read(row, [&] {
    settings.planId = row.text("plan_id");
    settings.settingsJson = row.text("settings_json");
  });
  return settings;
}

sql::RowValues SimulationSettingsRow::values() const {
  return {&simulationSettingsRowsTable(), bookkeeping.columnValues({sqlValue(planId), sqlValue(settingsJson)})};
}

SimulationSettingsRowsCompanion SimulationSettingsRowsCompanion::insert(std::string localId, std::string planId,
                                                                        std::string settingsJson, std::string createdAt,
                                                                        std::string updatedAt) {
  return {.bookkeeping = BookkeepingSlots::newRow(std::move(localId), std::move(createdAt), std::move(updatedAt),
                                                  dirtySyncState, 1),
          .planId = std::move(planId),
          .settingsJson = std::move(settingsJson)};
}

sql::Companion SimulationSettingsRowsCompanion::values() const {
  return {&simulationSettingsRowsTable(), bookkeeping.columnSlots({planId.sqlSlot(), settingsJson.sqlSlot()}),
          rowid.asOptional()};
}

FinancialSetting FinancialSetting::read(const sql::ColumnSource& row) {
  FinancialSetting setting;
  setting.bookkeeping = RowBookkeeping::read(row, [&] { setting.settingsJson = row.text("settings_json"); });
  return setting;
}

sql::RowValues FinancialSetting::values() const {
  return {&financialSettingsTable(), bookkeeping.columnValues({sqlValue(settingsJson)})};
}

FinancialSettingsCompanion FinancialSettingsCompanion::insert(std::string settingsJson, std::string createdAt,
                                                              std::string updatedAt) {
  return {.bookkeeping = BookkeepingSlots::newRow("financial_settings", std::move(createdAt), std::move(updatedAt),
                                                  dirtySyncState, 1),
          .settingsJson = std::move(settingsJson)};
}

sql::Companion FinancialSettingsCompanion::values() const {
  return {&financialSettingsTable(), bookkeeping.columnSlots({settingsJson.sqlSlot()}), rowid.asOptional()};
}

CurrentFinancialStateRow CurrentFinancialStateRow::read(const sql::ColumnSource& row) {
  return {row.text("id"), row.text("snapshot_id"), row.text("current_day"), row.text("created_at"),
          row.text("updated_at")};
}

sql::RowValues CurrentFinancialStateRow::values() const {
  return {&currentFinancialStatesTable(),
          {sqlValue(id), sqlValue(snapshotId), sqlValue(currentDay), sqlValue(createdAt), sqlValue(updatedAt)}};
}

CurrentFinancialStatesCompanion CurrentFinancialStatesCompanion::insert(std::string snapshotId, std::string currentDay,
                                                                        std::string createdAt, std::string updatedAt) {
  return {.id = "current",
          .snapshotId = std::move(snapshotId),
          .currentDay = std::move(currentDay),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt)};
}

sql::Companion CurrentFinancialStatesCompanion::values() const {
  return {&currentFinancialStatesTable(),
          {id.sqlSlot(), snapshotId.sqlSlot(), currentDay.sqlSlot(), createdAt.sqlSlot(), updatedAt.sqlSlot()},
          rowid.asOptional()};
}

}  // namespace kestrova::app
