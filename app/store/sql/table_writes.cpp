/*
 * Builds and runs the SQL that writes rows, with column names spliced into the text and values
 * bound as parameters. The loop that writes the placeholders and the loop that binds must
 * therefore walk the same columns in the same order. Inserts and updates take a companion and
 * check its integrity before any SQL is built. Upserts take a row image instead and look up each
 * declared column of the table in it, so the statement text comes from the table definition.
 */
#include "app/store/sql/table_writes.h"

#include <algorithm>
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
  // In an update this turns into an assignment to the row's rowid, like that of any other present
  // column.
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
  // SQL has no empty column list, so a companion with no present slot takes the DEFAULT VALUES
  // form.
  Statement statement =
      connection.prepare(columns.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                         : "INSERT INTO " + table + " (" + names + ") VALUES (" + placeholders + ")");
  // SQLite numbers parameters from 1, so column 0 goes to parameter 1.
  for (size_t i = 0; i < columns.size(); ++i) statement.bind(static_cast<int>(i) + 1, columns[i].second);
  statement.run();
}

void update(Connection& connection, const Companion& companion, const SqlValue& key) {
  requireIntegrity(companion, false);
  const auto columns = presentColumns(companion);
  // An empty SET clause would be a syntax error.
  if (columns.empty()) return;
  std::string assignments;
  for (size_t i = 0; i < columns.size(); ++i) assignments += (i > 0 ? ", " : "") + columns[i].first + " = ?";
  Statement statement = connection.prepare("UPDATE " + quoted(companion.table->name) + " SET " + assignments +
                                           " WHERE " + quoted(companion.table->primaryKey) + " = ?");
  for (size_t i = 0; i < columns.size(); ++i) statement.bind(static_cast<int>(i) + 1, columns[i].second);
  // The key follows the assigned values: with three columns, they take parameters 1 to 3 and the
  // key takes 4.
  statement.bind(static_cast<int>(columns.size()) + 1, key);
  statement.run();
}

namespace {

// Appends to `positions` one image index for each placeholder, and expects it empty at the start.
// For a table (id, name, note) keyed by id and a shape (note, id, extra), the names are id and
// note, `positions` becomes {1, 0}, and extra is dropped.
std::string upsertStatement(const TableDefinition& table, const RowImage& shape, std::vector<size_t>& positions) {
  std::string names;
  std::string placeholders;
  std::string assignments;
  bool hasKey = false;
  for (const ColumnDefinition& column : table.columns) {
    const auto found =
        std::find_if(shape.begin(), shape.end(), [&](const auto& entry) { return entry.first == column.name; });
    if (found == shape.end()) continue;
    const std::string name = quoted(column.name);
    names += (positions.empty() ? "" : ", ") + name;
    placeholders += positions.empty() ? "?" : ", ?";
    if (column.name == table.primaryKey) {
      hasKey = true;
    } else {
      assignments += (assignments.empty() ? "" : ", ") + name + " = excluded." + name;
    }
    // Comes last in the pass, because the separators above take an empty `positions` as the sign
    // of the first column.
    positions.push_back(static_cast<size_t>(found - shape.begin()));
  }
  if (!hasKey) throw engine::ArgumentError("The row has no " + table.primaryKey + " column", "image");
  // `excluded` is the row the insert tried to write. A shape with only the key has nothing to
  // overwrite, so a conflict then leaves the stored row alone.
  return "INSERT INTO " + quoted(table.name) + " (" + names + ") VALUES (" + placeholders + ") ON CONFLICT (" +
         quoted(table.primaryKey) + ") " + (assignments.empty() ? "DO NOTHING" : "DO UPDATE SET " + assignments);
}

std::vector<std::string> columnNames(const RowImage& image) {
  std::vector<std::string> names;
  names.reserve(image.size());
  for (const auto& entry : image) names.push_back(entry.first);
  return names;
}

}  // namespace

// The initializer of `statement_` fills `positions_`, so `positions_` must stay declared before
// `statement_` in the class.
RowUpsert::RowUpsert(Connection& connection, const TableDefinition& table, const RowImage& shape)
    : shapeColumns_(columnNames(shape)), statement_(connection.prepare(upsertStatement(table, shape, positions_))) {}

// Order counts as well as names, because `run` picks values by index.
bool RowUpsert::fits(const RowImage& image) const {
  if (image.size() != shapeColumns_.size()) return false;
  for (size_t i = 0; i < image.size(); ++i) {
    if (image[i].first != shapeColumns_[i]) return false;
  }
  return true;
}

// Does not check the fit itself. The reset at the end readies the prepared statement for the next
// image's values.
void RowUpsert::run(const RowImage& image) {
  for (size_t i = 0; i < positions_.size(); ++i) statement_.bind(static_cast<int>(i) + 1, image[positions_[i]].second);
  statement_.run();
  statement_.reset();
}

void upsert(Connection& connection, const TableDefinition& table, const RowImage& image) {
  // The image is its own shape, so it fits.
  RowUpsert(connection, table, image).run(image);
}

void deleteAllRows(Connection& connection, const TableDefinition& table) {
  connection.prepare("DELETE FROM " + quoted(table.name)).run();
}

}  // namespace kestrova::app::sql
