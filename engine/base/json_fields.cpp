#include "engine/base/json_fields.h"

#include <algorithm>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::engine {

JsonFields::JsonFields(const Json& value, std::string path) : value_(value), path_(std::move(path)) {
  if (!value_.is_object()) jsonread::throwWrongKind(path_.empty() ? "the document" : path_, "an object", &value_);
}

void JsonFields::allowOnly(std::initializer_list<std::string_view> keys) const {
  for (const auto& [key, ignored] : value_.items()) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    std::string names;
    for (std::string_view name : keys) names += (names.empty() ? "" : ", ") + std::string(name);
    throw FormatError("Unknown key \"" + pathOf(key) + "\"; the keys " + (path_.empty() ? "" : "of " + path_ + " ") +
                      "are " + names);
  }
}

std::string JsonFields::pathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

std::string JsonFields::pathOf(std::string_view key, size_t index) const {
  return pathOf(key) + "[" + std::to_string(index) + "]";
}

const Json* JsonFields::present(std::string_view key) const {
  const Json* value = jsonread::find(value_, key);
  return value == nullptr || value->is_null() ? nullptr : value;
}

bool JsonFields::has(std::string_view key) const {
  return present(key) != nullptr;
}

const Json& JsonFields::required(std::string_view key, bool (Json::*isKind)() const noexcept,
                                 std::string_view kind) const {
  const Json* value = jsonread::find(value_, key);
  if (value == nullptr || !(value->*isKind)()) jsonread::throwWrongKind(pathOf(key), kind, value);
  return *value;
}

std::string JsonFields::requiredText(std::string_view key) const {
  return required(key, &Json::is_string, "a text").get<std::string>();
}

std::optional<std::string> JsonFields::optionalText(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return requiredText(key);
}

double JsonFields::requiredNumber(std::string_view key) const {
  return jsonread::toFiniteDouble(required(key, &Json::is_number, "a number"), pathOf(key));
}

std::optional<double> JsonFields::optionalNumber(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return requiredNumber(key);
}

int64_t JsonFields::requiredWholeNumber(std::string_view key) const {
  return jsonread::toWholeNumber(required(key, &Json::is_number, "a number"), pathOf(key));
}

std::optional<int64_t> JsonFields::optionalWholeNumber(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return requiredWholeNumber(key);
}

std::optional<bool> JsonFields::optionalBool(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return required(key, &Json::is_boolean, "a boolean").get<bool>();
}

JsonFields JsonFields::requiredObject(std::string_view key) const {
  return JsonFields(required(key, &Json::is_object, "an object"), pathOf(key));
}

const Json& JsonFields::requiredList(std::string_view key) const {
  return required(key, &Json::is_array, "a list");
}

double numberAt(const Json& value, const std::string& path) {
  if (!value.is_number()) jsonread::throwWrongKind(path, "a number", &value);
  return jsonread::toFiniteDouble(value, path);
}

void throwNotOneOf(const std::string& path, const std::string& text, const std::string_view* names, size_t count) {
  std::string known;
  for (size_t i = 0; i < count; ++i) known += (i == 0 ? "" : ", ") + std::string(names[i]);
  throw FormatError(path + " \"" + text + "\" is not one of " + known);
}

}  // namespace kestrova::engine
