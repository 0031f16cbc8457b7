#pragma once

#include <string>

#include "app/store/slot_types.h"
#include "app/store/sql/column_source.h"
#include "app/store/sql/row_values.h"
#include "app/store/sql/table_definition.h"

// The key-value tables: local_preferences, and sync_metadata and schema_metadata, which the
// schema carries but the app writes no rows into.
namespace kestrova::app {

struct LocalPreference {
  std::string key;
  std::string valueJson;
  std::string updatedAt;

  static LocalPreference read(const sql::ColumnSource& row);
  sql::RowValues values() const;
  std::string textForm() const { return values().textForm(); }
  engine::Json toJson() const { return values().toJson(); }
  size_t hash() const { return values().hash(); }
  bool operator==(const LocalPreference&) const = default;
};

struct LocalPreferencesCompanion {
  TextSlot key;
  TextSlot valueJson;
  TextSlot updatedAt;
  IntegerSlot rowid;

  static LocalPreferencesCompanion insert(std::string key, std::string valueJson, std::string updatedAt);
  sql::Companion values() const;
};

// The local preference that holds the main window's bounds. They are the app's bookkeeping, not
// the user's work: a change of them alone never counts as a session change the file lacks.
inline constexpr const char* windowStatePreferenceKey = "window_state";

const sql::TableDefinition& localPreferencesTable();
const sql::TableDefinition& syncMetadataTable();
const sql::TableDefinition& schemaMetadataTable();

}  // namespace kestrova::app
