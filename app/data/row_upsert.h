#pragma once

#include "app/store/sql/companion.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/integrity_check.h"
#include "app/store/sql/row_image.h"
#include "app/store/sql/table_writes.h"

namespace kestrova::app {

// Inserts the row of an insert companion, or, when a row has its key, overwrites the columns the
// companion holds and keeps the others.
inline void insertOrOverwrite(sql::Connection& connection, const sql::Companion& companion) {
  sql::requireIntegrity(companion, true);
  sql::RowImage image;
  for (const auto& [column, value] : companion.toColumns()) image.emplace_back(column, value);
  sql::upsert(connection, *companion.table, image);
}

}  // namespace kestrova::app
