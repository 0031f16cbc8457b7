/*
 * Reads single fields out of a backup's JSON records and writes database rows back into such
 * records. The required readers look the key up, check the kind of the value and throw a
 * FormatError that names the field when it is missing or unfit. rowJson goes the other way and
 * leaves null values out, which optionalString later reads as none.
 */
#include "app/data/backup/backup_fields.h"

#include <limits>
#include <variant>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::app::backupfields {

using engine::FormatError;
using engine::Json;

std::string requiredString(const Json& object, std::string_view key) {
  const Json* value = engine::jsonread::find(object, key);
  // The order matters: get_ref throws the JSON library's own error on a value that is not a
  // string.
  if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) {
    throw FormatError("Backup field " + std::string(key) + " must be a non-empty string.");
  }
  return value->get<std::string>();
}

double requiredNum(const Json& object, std::string_view key) {
  const Json* value = engine::jsonread::find(object, key);
  if (value == nullptr || !engine::jsonread::isFiniteNumber(*value)) {
    throw FormatError("Backup field " + std::string(key) + " must be a number.");
  }
  return engine::jsonread::toDouble(*value);
}

int64_t requiredInt(const Json& object, std::string_view key) {
  const Json* value = engine::jsonread::find(object, key);
  // Unsigned values count as integers here too. 9223372036854775808 is one past the int64 maximum,
  // so it falls through to the error instead of wrapping to a negative number; 5.0 is a decimal
  // number and is refused.
  if (value != nullptr && value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      const auto number = value->get<uint64_t>();
      if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(number);
    } else {
      return value->get<int64_t>();
    }
  }
  throw FormatError("Backup field " + std::string(key) + " must be an integer.");
}

NullableText optionalString(const Json& object, std::string_view key) {
  return engine::jsonread::optionalString(object, key);
}

Json rowJson(const sql::RowValues& row) {
  Json json = Json::object();
  // Values and columns are matched by position, so the row must not hold more values than its
  // table has columns.
  for (size_t i = 0; i < row.values.size(); ++i) {
    const sql::SqlValue& value = row.values[i];
    const std::string& key = row.table->columns[i].name;
    if (const auto* text = std::get_if<std::string>(&value)) {
      json[key] = *text;
    } else if (const auto* integer = std::get_if<int64_t>(&value)) {
      json[key] = *integer;
    } else if (const auto* real = std::get_if<double>(&value)) {
      json[key] = *real;
    }
  }
  return json;
}

}  // namespace kestrova::app::backupfields
