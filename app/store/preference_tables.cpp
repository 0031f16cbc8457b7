#include "app/store/preference_tables.h"

#include "app/store/column_helpers.h"

namespace kestrova::app {

using namespace columns;
using sql::sqlValue;

namespace {

sql::TableDefinition keyValueTable(std::string name, std::string rowName, std::string companionName,
                                   std::string valueColumn, std::string valueField) {
  return {.name = std::move(name),
          .rowName = std::move(rowName),
          .companionName = std::move(companionName),
          .columns = {text("key", "key"), text(std::move(valueColumn), std::move(valueField)),
                      text("updated_at", "updatedAt")},
          .primaryKey = "key"};
}

}  // namespace

const sql::TableDefinition& localPreferencesTable() {
  static const sql::TableDefinition table =
      keyValueTable("local_preferences", "LocalPreference", "LocalPreferencesCompanion", "value_json", "valueJson");
  return table;
}

const sql::TableDefinition& syncMetadataTable() {
  static const sql::TableDefinition table =
      keyValueTable("sync_metadata", {}, "SyncMetadataCompanion", "value", "value");
  return table;
}

const sql::TableDefinition& schemaMetadataTable() {
  static const sql::TableDefinition table =
      keyValueTable("schema_metadata", {}, "SchemaMetadataCompanion", "value", "value");
  return table;
}

LocalPreference LocalPreference::read(const sql::ColumnSource& row) {
  return {row.text("key"), row.text("value_json"), row.text("updated_at")};
}

sql::RowValues LocalPreference::values() const {
  return {&localPreferencesTable(), {sqlValue(key), sqlValue(valueJson), sqlValue(updatedAt)}};
}

LocalPreferencesCompanion LocalPreferencesCompanion::insert(std::string key, std::string valueJson,
                                                            std::string updatedAt) {
  return {.key = std::move(key), .valueJson = std::move(valueJson), .updatedAt = std::move(updatedAt)};
}

sql::Companion LocalPreferencesCompanion::values() const {
  return {&localPreferencesTable(), {key.sqlSlot(), valueJson.sqlSlot(), updatedAt.sqlSlot()}, rowid.asOptional()};
}

}  // namespace kestrova::app
