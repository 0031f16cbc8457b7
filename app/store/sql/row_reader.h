#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/store/sql/column_source.h"
#include "app/store/sql/statement.h"
#include "app/store/sql/table_definition.h"

namespace kestrova::app::sql {

// Reads one table's columns from the current row of a statement. Without a prefix column c is
// found under the result name c; with prefix P (queries over several tables) under "P.c".
// A missing column or a NULL in a required one is a RowReadError.
class RowReader : public ColumnSource {
 public:
  RowReader(const Statement& statement, std::string prefix = {});

  std::string text(const std::string& column) const override;
  std::optional<std::string> nullableText(const std::string& column) const override;
  int64_t integer(const std::string& column) const override;
  double real(const std::string& column) const override;

 private:
  int position(const std::string& column) const;
  template <typename T>
  T required(const std::optional<T>& value, const std::string& column) const;

  const Statement& statement_;
  std::string prefix_;
  std::unordered_map<std::string, int> positions_;
};

// The select list that reads every column of `table`, named as RowReader finds them: with a
// prefix, `"P"."c" AS "P.c"` (the prefix being the table's alias in the query).
std::string selectList(const TableDefinition& table, const std::string& prefix = {});

}  // namespace kestrova::app::sql
