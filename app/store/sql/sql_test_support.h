/*
 * Runs one query for a test and returns the first column of its first row, either as a count or as
 * text that is absent for NULL or when no row comes back.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/store/sql/connection.h"

namespace kestrova::app::sql::testing {

// The query must yield a non-NULL first value, as SELECT count(*) does even over an empty table.
inline int64_t countRows(Connection& connection, const std::string& sql) {
  Statement statement = connection.prepare(sql);
  statement.step();
  return *statement.integer(0);
}

inline std::optional<std::string> firstText(Connection& connection, const std::string& sql) {
  Statement statement = connection.prepare(sql);
  if (!statement.step()) return std::nullopt;
  return statement.text(0);
}

}  // namespace kestrova::app::sql::testing
