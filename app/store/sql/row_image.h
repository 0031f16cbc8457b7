#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/sql/sql_value.h"
#include "app/store/sql/statement.h"

namespace kestrova::app::sql {

// One row as "SELECT *" returns it: column names and values in result order, values unchanged.
using RowImage = std::vector<std::pair<std::string, SqlValue>>;

// The current row of `statement`.
RowImage readRowImage(const Statement& statement);

// The value of `column` in `image`; absent when the image has no such column.
std::optional<SqlValue> imageValue(const RowImage& image, const std::string& column);

}  // namespace kestrova::app::sql
