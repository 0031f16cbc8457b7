/*
 * Builds the CREATE TABLE text of a table definition, one piece for each column and then the
 * primary key. Identifiers are quoted, while defaults, references and custom constraints go in as
 * raw SQL, so a definition must hold valid SQL there.
 */
#include "app/store/sql/table_definition.h"

#include "engine/base/errors.h"

namespace kestrova::app::sql {

namespace {

const char* typeName(SqlType type) {
  switch (type) {
    case SqlType::text: return "TEXT";
    case SqlType::integer: return "INTEGER";
    case SqlType::real: return "REAL";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  throw engine::ArgumentError("Unknown SQL type", "type");
}

std::string columnDefinitionText(const ColumnDefinition& column) {
  std::string text = quoted(column.name) + " " + typeName(column.type);
  // Returning here leaves out the default and the reference as well as the NULL words.
  if (column.customConstraint) return text + " " + *column.customConstraint;
  text += column.nullable ? " NULL" : " NOT NULL";
  if (column.defaultValue) text += " DEFAULT " + *column.defaultValue;
  if (column.references) text += " REFERENCES " + *column.references;
  return text;
}

}  // namespace

std::string quoted(const std::string& identifier) {
  std::string text = "\"";
  for (const char c : identifier) {
    // An inner quote is written twice: a"b becomes "a""b".
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}

std::string TableDefinition::createStatement() const {
  std::string text = "CREATE TABLE IF NOT EXISTS " + quoted(name) + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text += ", ";
    text += columnDefinitionText(columns[i]);
  }
  return text + ", PRIMARY KEY (" + quoted(primaryKey) + "))";
}

}  // namespace kestrova::app::sql
