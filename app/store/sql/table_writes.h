#pragma once

#include "app/store/sql/companion.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/row_image.h"
#include "app/store/sql/table_definition.h"

namespace kestrova::app::sql {

// Inserts the present slots of `companion` after the integrity check has passed.
void insert(Connection& connection, const Companion& companion);

// Sets the present slots of `companion` on the row whose primary key is `key`, after the
// integrity check has passed. A companion with no present slot runs no statement.
void update(Connection& connection, const Companion& companion, const SqlValue& key);

// Writes `image` as the row of `table` with its key: inserted when missing, otherwise overwritten
// column by column. Only the table's own columns are written, in declaration order, so a row read
// from a foreign file can name no other column; the image must hold the key column.
void upsert(Connection& connection, const TableDefinition& table, const RowImage& image);

}  // namespace kestrova::app::sql
