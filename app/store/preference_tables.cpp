/*
 * Defines three tables with a text primary key. Preferences go through a record table, whose one
 * column list yields the schema, reads rows into LocalPreference and turns a companion's slots
 * into values. The two metadata tables share one builder and have a definition only. All three are
 * function-local statics, built on first use and shared by later callers.
 */
#include "app/store/preference_tables.h"

#include "app/store/sql/record_table.h"

namespace kestrova::app {

namespace {

const sql::RecordTable<LocalPreference, LocalPreferencesCompanion>& localPreferenceRecords() {
  using Row = LocalPreference;
  using Slots = LocalPreferencesCompanion;
  // No bookkeeping columns are added: a preference has no sync state, version or deletion mark.
  static const sql::RecordTable<Row, Slots> table({.name = "local_preferences",
                                                   .rowName = "LocalPreference",
                                                   .companionName = "LocalPreferencesCompanion",
                                                   .primaryKey = "key"},
                                                  {
                                                      {"key", &Row::key, &Slots::key},
                                                      {"value_json", &Row::valueJson, &Slots::valueJson},
                                                      {"updated_at", &Row::updatedAt, &Slots::updatedAt},
                                                  });
  return table;
}

// The metadata tables have no row record: their columns are text, named as their SQL names.
sql::TableDefinition metadataTable(std::string name, std::string companionName) {
  // Type and nullability stay at ColumnDefinition's defaults, which come out as TEXT NOT NULL in
  // the created table. The name is copied, not moved, because fieldName still reads it afterwards.
  const auto textColumn = [](std::string column) {
    return sql::ColumnDefinition{.name = column, .field = sql::fieldName(column)};
  };
  return {.name = std::move(name),
          .companionName = std::move(companionName),
          .columns = {textColumn("key"), textColumn("value"), textColumn("updated_at")},
          .primaryKey = "key"};
}

}  // namespace

const sql::TableDefinition& localPreferencesTable() {
  return localPreferenceRecords().definition();
}

const sql::TableDefinition& syncMetadataTable() {
  // Keeps the finished definition, so it is built once and the returned reference stays valid.
  static const sql::TableDefinition table = metadataTable("sync_metadata", "SyncMetadataCompanion");
  return table;
}

const sql::TableDefinition& schemaMetadataTable() {
  static const sql::TableDefinition table = metadataTable("schema_metadata", "SchemaMetadataCompanion");
  return table;
}

LocalPreference LocalPreference::read(const sql::ColumnSource& row) {
  return localPreferenceRecords().read(row);
}

sql::RowValues LocalPreference::values() const {
  return localPreferenceRecords().values(*this);
}

LocalPreferencesCompanion LocalPreferencesCompanion::insert(std::string key, std::string valueJson,
                                                            std::string updatedAt) {
  return {.key = std::move(key), .valueJson = std::move(valueJson), .updatedAt = std::move(updatedAt)};
}

sql::Companion LocalPreferencesCompanion::values() const {
  return localPreferenceRecords().companion(*this);
}

}  // namespace kestrova::app
