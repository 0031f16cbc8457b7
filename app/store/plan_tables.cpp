#include "app/store/plan_tables.h"

#include "app/store/column_helpers.h"

namespace kestrova::app {

using namespace columns;
using sql::sqlValue;

namespace {

constexpr const char* dirty = "dirty";

}  // namespace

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

PlanRow PlanRow::read(const sql::RowReader& row) {
  return {row.text("local_id"),   row.nullableText("remote_id"), row.text("name"),
          row.text("plan_json"),  row.nullableText("start_day"), row.nullableText("end_day"),
          row.text("created_at"), row.text("updated_at"),        row.nullableText("deleted_at"),
          row.text("sync_state"), row.integer("version"),        row.nullableText("last_synced_at")};
}

sql::RowValues PlanRow::values() const {
  return {&planRowsTable(),
          {sqlValue(localId), sqlValue(remoteId), sqlValue(name), sqlValue(planJson), sqlValue(startDay),
           sqlValue(endDay), sqlValue(createdAt), sqlValue(updatedAt), sqlValue(deletedAt), sqlValue(syncState),
           sqlValue(version), sqlValue(lastSyncedAt)}};
}

PlanRowsCompanion PlanRowsCompanion::insert(std::string localId, std::string name, std::string planJson,
                                            std::string createdAt, std::string updatedAt, int64_t version) {
  return {.localId = std::move(localId),
          .name = std::move(name),
          .planJson = std::move(planJson),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt),
          .syncState = dirty,
          .version = version};
}

sql::Companion PlanRowsCompanion::values() const {
  return {&planRowsTable(),
          {localId.sqlSlot(), remoteId.sqlSlot(), name.sqlSlot(), planJson.sqlSlot(), startDay.sqlSlot(),
           endDay.sqlSlot(), createdAt.sqlSlot(), updatedAt.sqlSlot(), deletedAt.sqlSlot(), syncState.sqlSlot(),
           version.sqlSlot(), lastSyncedAt.sqlSlot()},
          rowid.asOptional()};
}

SimulationSettingsRow SimulationSettingsRow::read(const sql::RowReader& row) {
  return {row.text("local_id"),
          row.nullableText("remote_id"),
          row.text("plan_id"),
          row.text("settings_json"),
          row.text("created_at"),
          row.text("updated_at"),
          row.nullableText("deleted_at"),
          row.text("sync_state"),
          row.integer("version"),
          row.nullableText("last_synced_at")};
}

sql::RowValues SimulationSettingsRow::values() const {
  return {&simulationSettingsRowsTable(),
          {sqlValue(localId), sqlValue(remoteId), sqlValue(planId), sqlValue(settingsJson), sqlValue(createdAt),
           sqlValue(updatedAt), sqlValue(deletedAt), sqlValue(syncState), sqlValue(version), sqlValue(lastSyncedAt)}};
}

SimulationSettingsRowsCompanion SimulationSettingsRowsCompanion::insert(std::string localId, std::string planId,
                                                                        std::string settingsJson, std::string createdAt,
                                                                        std::string updatedAt) {
  return {.localId = std::move(localId),
          .planId = std::move(planId),
          .settingsJson = std::move(settingsJson),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt),
          .syncState = dirty,
          .version = 1};
}

sql::Companion SimulationSettingsRowsCompanion::values() const {
  return {&simulationSettingsRowsTable(),
          {localId.sqlSlot(), remoteId.sqlSlot(), planId.sqlSlot(), settingsJson.sqlSlot(), createdAt.sqlSlot(),
           updatedAt.sqlSlot(), deletedAt.sqlSlot(), syncState.sqlSlot(), version.sqlSlot(), lastSyncedAt.sqlSlot()},
          rowid.asOptional()};
}

FinancialSetting FinancialSetting::read(const sql::RowReader& row) {
  return {row.text("local_id"),   row.nullableText("remote_id"), row.text("settings_json"),
          row.text("created_at"), row.text("updated_at"),        row.nullableText("deleted_at"),
          row.text("sync_state"), row.integer("version"),        row.nullableText("last_synced_at")};
}

sql::RowValues FinancialSetting::values() const {
  return {&financialSettingsTable(),
          {sqlValue(localId), sqlValue(remoteId), sqlValue(settingsJson), sqlValue(createdAt), sqlValue(updatedAt),
           sqlValue(deletedAt), sqlValue(syncState), sqlValue(version), sqlValue(lastSyncedAt)}};
}

FinancialSettingsCompanion FinancialSettingsCompanion::insert(std::string settingsJson, std::string createdAt,
                                                              std::string updatedAt) {
  return {.localId = "financial_settings",
          .settingsJson = std::move(settingsJson),
          .createdAt = std::move(createdAt),
          .updatedAt = std::move(updatedAt),
          .syncState = dirty,
          .version = 1};
}

sql::Companion FinancialSettingsCompanion::values() const {
  return {&financialSettingsTable(),
          {localId.sqlSlot(), remoteId.sqlSlot(), settingsJson.sqlSlot(), createdAt.sqlSlot(), updatedAt.sqlSlot(),
           deletedAt.sqlSlot(), syncState.sqlSlot(), version.sqlSlot(), lastSyncedAt.sqlSlot()},
          rowid.asOptional()};
}

CurrentFinancialStateRow CurrentFinancialStateRow::read(const sql::RowReader& row) {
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
