/*
 * Reads and writes the optional parts of solver documents; a lookup that finds nothing gives a
 * null pointer, which readDoubleMap accepts and turns into an empty map.
 */
#include "engine/solver/solver_document_fields.h"

#include "engine/base/json_read.h"

namespace kestrova::engine::solverfields {

const Json* objectAt(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  return value != nullptr && value->is_object() ? value : nullptr;
}

const Json* optionalList(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  if (value == nullptr || value->is_null()) return nullptr;
  if (!value->is_array()) jsonread::throwWrongKind(key, "a list", value);
  return value;
}

OrderedMap<std::string, double> readDoubleMap(const Json* value) {
  OrderedMap<std::string, double> map;
  if (value == nullptr || !value->is_object()) return map;
  for (const auto& [key, entry] : value->items()) {
    // A null entry is no number either, so it throws, although a null in place of the whole map
    // reads as empty.
    if (!entry.is_number()) jsonread::throwWrongKind(key, "a number", &entry);
    map.insertOrAssign(key, jsonread::toDouble(entry));
  }
  return map;
}

Json doubleMapToJson(const OrderedMap<std::string, double>& map) {
  // Started as an object so that an empty map becomes {} and not null.
  Json json = Json::object();
  for (const auto& [key, value] : map) json[key] = value;
  return json;
}

}  // namespace kestrova::engine::solverfields
