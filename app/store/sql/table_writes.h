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

// Writes row images of `table` with the columns of `shape`, each inserted when its key is missing
// and otherwise overwritten column by column. Only the table's own columns are written, in
// declaration order, so a row read from a foreign file can name no other column; the shape must
// hold the key column. Prepared once for many rows of one shape.
class RowUpsert {
 public:
  RowUpsert(Connection& connection, const TableDefinition& table, const RowImage& shape);

  // Whether `image` has the shape's columns in the shape's order.
  bool fits(const RowImage& image) const;
  // Writes `image`, which must fit.
  void run(const RowImage& image);

 private:
  std::vector<std::string> shapeColumns_;
  // For each bound parameter, the index of its value in an image.
  std::vector<size_t> positions_;
  Statement statement_;
};

// One RowUpsert of one row.
void upsert(Connection& connection, const TableDefinition& table, const RowImage& image);

// Deletes every row of `table`: a plain delete without a condition.
void deleteAllRows(Connection& connection, const TableDefinition& table);

}  // namespace kestrova::app::sql
