#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/store/sql/sql_value.h"
#include "app/store/sql/table_definition.h"
#include "engine/base/json.h"

namespace kestrova::app::sql {

// The field values of one row record in declaration order, and the forms that every row record
// shares, named by the table's row name and field names.
struct RowValues {
  const TableDefinition* table = nullptr;
  std::vector<SqlValue> values;

  // "PlanRow(localId: p1, remoteId: null, ..., lastSyncedAt: null)".
  std::string textForm() const;
  // {"localId": "p1", "remoteId": null, ...}: field names to the values unchanged.
  engine::Json toJson() const;
  // Folds every value in order, so values swapped between fields hash differently.
  size_t hash() const;
};

}  // namespace kestrova::app::sql
