#pragma once

#include <vector>

#include "app/store/sql/table_definition.h"

namespace kestrova::app {

// The ten tables in the order the session persistence loads, tracks and copies them (deletions
// go in reverse): every table comes after the tables its rows refer to. Each table's row is
// identified by its primary key column.
const std::vector<const sql::TableDefinition*>& sessionTableOrder();

}  // namespace kestrova::app
