#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/store/slot_types.h"
#include "app/store/sql/column_source.h"
#include "app/store/sql/row_values.h"
#include "engine/base/json.h"

// The fields of one row record in a backup. A row record carries its table's columns one to one
// under their SQL names, so the columns' own order is the key order of the written record.
namespace kestrova::app::backupfields {

// Non-empty text; FormatError "Backup field <key> must be a non-empty string." otherwise.
std::string requiredString(const engine::Json& object, std::string_view key);
// A finite number, integers included; FormatError "Backup field <key> must be a number." otherwise.
double requiredNum(const engine::Json& object, std::string_view key);
// An integer; FormatError "Backup field <key> must be an integer." otherwise.
int64_t requiredInt(const engine::Json& object, std::string_view key);
// Text, or none when missing or null; TypeError for any other kind.
NullableText optionalString(const engine::Json& object, std::string_view key);

// A row record's object as the row's reader reads it: required texts, numbers and integers and
// optional texts, each under its column's SQL name, checked by the readers above.
class RecordFields : public sql::ColumnSource {
 public:
  explicit RecordFields(const engine::Json& object) : object_(object) {}

  std::string text(const std::string& column) const override { return requiredString(object_, column); }
  NullableText nullableText(const std::string& column) const override { return optionalString(object_, column); }
  int64_t integer(const std::string& column) const override { return requiredInt(object_, column); }
  double real(const std::string& column) const override { return requiredNum(object_, column); }

 private:
  const engine::Json& object_;
};

// The row under its columns' SQL names, in column order; null values of nullable columns are left out.
engine::Json rowJson(const sql::RowValues& row);

}  // namespace kestrova::app::backupfields
