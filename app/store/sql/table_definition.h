#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/store/sql/sql_value.h"

namespace kestrova::app::sql {

// One column as the schema declares it. At most one of `defaultValue`, `references` and
// `customConstraint` is set; a custom constraint replaces the NULL / NOT NULL words.
struct ColumnDefinition {
  std::string name;   // SQL name, snake case
  std::string field;  // field name of the row record, lower camel case
  SqlType type = SqlType::text;
  bool nullable = false;
  std::optional<std::string> defaultValue;      // constant SQL text, such as "0.0"
  std::optional<std::string> references;        // such as "plans (local_id)"
  std::optional<std::string> customConstraint;  // such as "NOT NULL CHECK (id = 'current')"

  // Absent on insert, the column needs a value: it cannot be NULL and has no default.
  bool isRequired() const { return !nullable && !defaultValue; }
};

// A table as data: the only source of identifiers in our SQL.
struct TableDefinition {
  std::string name;
  std::string rowName;        // the name the row record's text form starts with; empty without one
  std::string companionName;  // the class name the companion's text form starts with
  std::vector<ColumnDefinition> columns;
  std::string primaryKey;

  // "CREATE TABLE IF NOT EXISTS ..." with the columns in declaration order.
  std::string createStatement() const;
};

// An identifier in double quotes, inner quotes doubled.
std::string quoted(const std::string& identifier);

}  // namespace kestrova::app::sql
