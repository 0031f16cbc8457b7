/*
 * Builds column definitions from a column name and a field name, with the SQL type fixed by the
 * function called. Anything a helper does not set keeps the default of ColumnDefinition, so a
 * change to those defaults reaches the tables built with these helpers. The strings are taken by
 * value and moved into the definition.
 */
#pragma once

#include <string>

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
  // The default is given as text, not as a number.
  return {.name = std::move(name), .field = std::move(field), .type = sql::SqlType::real, .defaultValue = "0.0"};
}

// A text column that also carries its target in references; it leaves nullable at the default.
inline sql::ColumnDefinition textReference(std::string name, std::string field, std::string target) {
  return {
      .name = std::move(name), .field = std::move(field), .type = sql::SqlType::text, .references = std::move(target)};
}

}  // namespace kestrova::app::columns
