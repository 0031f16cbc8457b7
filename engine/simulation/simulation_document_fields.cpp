/*
 * Holds the reading rules that the simulation's JSON types share, which differ in how they treat a
 * value of the wrong kind: some replace it, others throw.
 */
#include "engine/simulation/simulation_document_fields.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine::simulationfields {

Json objectOrEmpty(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  return value != nullptr && value->is_object() ? *value : Json::object();
}

// Stricter than objectOrEmpty, which would silently turn a text or an array into an empty object.
Json requiredObjectOrNull(const Json& value) {
  if (value.is_null()) return Json::object();
  if (!value.is_object()) throw ArgumentError("Expected an object but got: " + jsonread::valueText(value));
  return value;
}

std::optional<std::string> trimmedText(const Json& object, std::string_view key) {
  const auto text = jsonread::optionalString(object, key);
  if (!text) return std::nullopt;
  return trim(*text);
}

std::optional<double> optionalReal(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  // An explicit null reads as absent, so callers can fall back to another key.
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_number()) jsonread::throwWrongKind(key, "a number", value);
  return jsonread::toDouble(*value);
}

}  // namespace kestrova::engine::simulationfields
