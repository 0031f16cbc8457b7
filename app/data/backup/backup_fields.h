#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/store/slot_types.h"
#include "app/store/sql/row_values.h"
#include "engine/base/json.h"

// The fields of one row record in a backup. A row record carries its table's columns one to one
// under their SQL names, so the columns' own order is the key order of the written record.
namespace kestrova::app::backupfields {

// Non-empty text; FormatError "Backup field <key> must be a non-empty string." otherwise.
std::string requiredString(const engine::Json& object, std::string_view key);
// A finite number, integers included; FormatError "Backup field <key> must be a number." otherwise.
double requiredNum(const engine::Json& object, std::string_view key);
// The integer under "version"; FormatError "Backup field version must be an integer." otherwise.
int64_t requiredInt(const engine::Json& object);
// Text, or none when missing or null; TypeError for any other kind.
NullableText optionalString(const engine::Json& object, std::string_view key);

// The row under its columns' SQL names, in column order; null values of nullable columns are left out.
engine::Json rowJson(const sql::RowValues& row);

}  // namespace kestrova::app::backupfields
