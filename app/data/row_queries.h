#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/sql/connection.h"
#include "app/store/sql/row_reader.h"
#include "app/store/sql/sql_value.h"
#include "app/store/sql/table_definition.h"

// Reads of whole row records, for the repositories.
namespace kestrova::app {

// The rows of `table` that `tail` (the text after the table's name: a condition, an order)
// selects, with `parameters` bound to its "?" in order. `Row` is the table's row record.
template <typename Row>
std::vector<Row> selectRows(sql::Connection& connection, const sql::TableDefinition& table, const std::string& tail,
                            const std::vector<sql::SqlValue>& parameters = {}) {
  sql::Statement statement =
      connection.prepare("SELECT " + sql::selectList(table) + " FROM " + sql::quoted(table.name) + " " + tail);
  for (std::size_t i = 0; i < parameters.size(); ++i) statement.bind(static_cast<int>(i) + 1, parameters[i]);
  std::vector<Row> rows;
  while (statement.step()) rows.push_back(Row::read(sql::RowReader(statement)));
  return rows;
}

// The first of those rows, or none.
template <typename Row>
std::optional<Row> selectFirstRow(sql::Connection& connection, const sql::TableDefinition& table,
                                  const std::string& tail, const std::vector<sql::SqlValue>& parameters = {}) {
  std::vector<Row> rows = selectRows<Row>(connection, table, tail + " LIMIT 1", parameters);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

}  // namespace kestrova::app
