#pragma once

#include "app/store/sql/companion.h"
#include "app/store/sql/connection.h"

namespace kestrova::app::sql {

// Inserts the present slots of `companion` after the integrity check has passed.
void insert(Connection& connection, const Companion& companion);

// Sets the present slots of `companion` on the row whose primary key is `key`, after the
// integrity check has passed. A companion with no present slot runs no statement.
void update(Connection& connection, const Companion& companion, const SqlValue& key);

}  // namespace kestrova::app::sql
