#include "app/store/sql/table_writes.h"

#include <string>
#include <vector>

#include "app/store/sql/integrity_check.h"
#include "engine/base/errors.h"

namespace kestrova::app::sql {

namespace {

// The present slots as (quoted column, value), the row id last.
std::vector<std::pair<std::string, SqlValue>> presentColumns(const Companion& companion) {
  std::vector<std::pair<std::string, SqlValue>> columns;
  for (const auto& [name, value] : companion.toColumns()) columns.emplace_back(quoted(name), value);
  if (companion.rowid) columns.emplace_back("rowid", *companion.rowid);
  return columns;
}

}  // namespace

void insert(Connection& connection, const Companion& companion) {
  requireIntegrity(companion, true);
  const auto columns = presentColumns(companion);
  std::string names;
  std::string placeholders;
  for (size_t i = 0; i < columns.size(); ++i) {
    names += (i > 0 ? ", " : "") + columns[i].first;
    placeholders += i > 0 ? ", ?" : "?";
  }
  const std::string table = quoted(companion.table->name);
  Statement statement =
      connection.prepare(columns.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                         : "INSERT INTO " + table + " (" + names + ") VALUES (" + placeholders + ")");
  for (size_t i = 0; i < columns.size(); ++i) statement.bind(static_cast<int>(i) + 1, columns[i].second);
  statement.run();
}

void update(Connection& connection, const Companion& companion, const SqlValue& key) {
  requireIntegrity(companion, false);
  const auto columns = presentColumns(companion);
  if (columns.empty()) return;
  std::string assignments;
  for (size_t i = 0; i < columns.size(); ++i) assignments += (i > 0 ? ", " : "") + columns[i].first + " = ?";
  Statement statement = connection.prepare("UPDATE " + quoted(companion.table->name) + " SET " + assignments +
                                           " WHERE " + quoted(companion.table->primaryKey) + " = ?");
  for (size_t i = 0; i < columns.size(); ++i) statement.bind(static_cast<int>(i) + 1, columns[i].second);
  statement.bind(static_cast<int>(columns.size()) + 1, key);
  statement.run();
}

void upsert(Connection& connection, const TableDefinition& table, const RowImage& image) {
  std::string names;
  std::string placeholders;
  std::string assignments;
  std::vector<SqlValue> values;
  bool hasKey = false;
  for (const ColumnDefinition& column : table.columns) {
    std::optional<SqlValue> value = imageValue(image, column.name);
    if (!value) continue;
    const std::string name = quoted(column.name);
    names += (values.empty() ? "" : ", ") + name;
    placeholders += values.empty() ? "?" : ", ?";
    if (column.name == table.primaryKey) {
      hasKey = true;
    } else {
      assignments += (assignments.empty() ? "" : ", ") + name + " = excluded." + name;
    }
    values.push_back(std::move(*value));
  }
  if (!hasKey) throw engine::ArgumentError("The row has no " + table.primaryKey + " column", "image");
  Statement statement = connection.prepare("INSERT INTO " + quoted(table.name) + " (" + names + ") VALUES (" +
                                           placeholders + ") ON CONFLICT (" + quoted(table.primaryKey) + ") " +
                                           (assignments.empty() ? "DO NOTHING" : "DO UPDATE SET " + assignments));
  for (size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i) + 1, values[i]);
  statement.run();
}

}  // namespace kestrova::app::sql
