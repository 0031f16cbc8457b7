#include "engine/state/state_json.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::engine::statejson {

Json dateJson(const DateTime& date) {
  return date.millisecondsSinceEpoch();
}

std::optional<DateTime> readDate(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_number_integer()) {
    if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
      throw RangeError("DateTime is outside valid range");
    }
    return DateTime::fromMillisecondsSinceEpoch(value->get<int64_t>(), false);
  }
  if (value->is_string()) return DateTime::parse(value->get<std::string>());
  return std::nullopt;
}

const Json& requireObject(const Json& value, std::string_view label) {
  if (!value.is_object()) throw FormatError(std::string(label) + " must be a JSON object.");
  return value;
}

}  // namespace kestrova::engine::statejson
