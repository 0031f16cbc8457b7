#pragma once

#include <string>
#include <vector>

#include "app/store/sql/table_definition.h"

// Short spellings of the column forms the store's tables use.
namespace kestrova::app::columns {

inline sql::ColumnDefinition text(std::string name, std::string field) {
  return {.name = std::move(name), .field = std::move(field), .type = sql::SqlType::text};
}

inline sql::ColumnDefinition nullableText(std::string name, std::string field) {
  return {.name = std::move(name), .field = std::move(field), .type = sql::SqlType::text, .nullable = true};
}

inline sql::ColumnDefinition integer(std::string name, std::string field) {
  return {.name = std::move(name), .field = std::move(field), .type = sql::SqlType::integer};
}

inline sql::ColumnDefinition real(std::string name, std::string field) {
  return {.name = std::move(name), .field = std::move(field), .type = sql::SqlType::real};
}

// A REAL column that holds 0.0 until a writer gives it a value.
inline sql::ColumnDefinition zeroedReal(std::string name, std::string field) {
  return {.name = std::move(name), .field = std::move(field), .type = sql::SqlType::real, .defaultValue = "0.0"};
}

inline sql::ColumnDefinition textReference(std::string name, std::string field, std::string target) {
  return {
      .name = std::move(name), .field = std::move(field), .type = sql::SqlType::text, .references = std::move(target)};
}

// The columns of a table of user records: `local_id` and `remote_id`, the table's own columns,
// then the six bookkeeping columns.
inline std::vector<sql::ColumnDefinition> withBookkeeping(std::vector<sql::ColumnDefinition> own) {
  std::vector<sql::ColumnDefinition> all = {text("local_id", "localId"), nullableText("remote_id", "remoteId")};
  all.insert(all.end(), own.begin(), own.end());
  all.insert(all.end(), {text("created_at", "createdAt"), text("updated_at", "updatedAt"),
                         nullableText("deleted_at", "deletedAt"), text("sync_state", "syncState"),
                         integer("version", "version"), nullableText("last_synced_at", "lastSyncedAt")});
  return all;
}

}  // namespace kestrova::app::columns
