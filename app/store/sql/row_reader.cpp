/*
 * Reads a statement's current row by column name. The constructor maps each result name to its
 * position once, and the typed readers look up that position and fetch from the statement, so one
 * reader can serve row after row. The select list built here gives the columns the names that a
 * reader with the same prefix looks for.
 */
#include "app/store/sql/row_reader.h"

#include "app/store/sql/sql_errors.h"

namespace kestrova::app::sql {

// The statement is held by reference, so it must outlive the reader.
RowReader::RowReader(const Statement& statement, std::string prefix)
    : statement_(statement), prefix_(std::move(prefix)) {
  // When two result columns share a name, emplace keeps the position of the first.
  for (int i = 0; i < statement.columnCount(); ++i) positions_.emplace(statement.columnName(i), i);
}

int RowReader::position(const std::string& column) const {
  const std::string name = prefix_.empty() ? column : prefix_ + "." + column;
  const auto it = positions_.find(name);
  if (it == positions_.end()) throw RowReadError("The result has no column " + name);
  return it->second;
}

template <typename T>
T RowReader::required(const std::optional<T>& value, const std::string& column) const {
  if (!value) throw RowReadError("The result holds NULL in the required column " + column);
  return *value;
}

std::string RowReader::text(const std::string& column) const {
  return required(statement_.text(position(column)), column);
}

std::optional<std::string> RowReader::nullableText(const std::string& column) const {
  return statement_.text(position(column));
}

int64_t RowReader::integer(const std::string& column) const {
  return required(statement_.integer(position(column)), column);
}

double RowReader::real(const std::string& column) const {
  return required(statement_.real(position(column)), column);
}

std::string selectList(const TableDefinition& table, const std::string& prefix) {
  std::string text;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) text += ", ";
    const std::string& column = table.columns[i].name;
    // The alias is one quoted identifier with a dot inside, such as "n.local_id", which keeps
    // columns of the same name in joined tables apart.
    text += prefix.empty() ? quoted(column)
                           : quoted(prefix) + "." + quoted(column) + " AS " + quoted(prefix + "." + column);
  }
  return text;
}

}  // namespace kestrova::app::sql
