#include "engine/base/json_read.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine::jsonread {

const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool isAbsent(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  return value == nullptr || value->is_null();
}

double toDouble(const Json& number) {
  if (number.is_number_integer()) {
    return number.is_number_unsigned() ? static_cast<double>(number.get<uint64_t>())
                                       : static_cast<double>(number.get<int64_t>());
  }
  return number.get<double>();
}

bool isFiniteNumber(const Json& value) {
  return value.is_number() && std::isfinite(toDouble(value));
}

double toFiniteDouble(const Json& number, std::string_view key) {
  const double value = toDouble(number);
  if (!std::isfinite(value)) {
    throw FormatError(fmt::format("Expected a finite number for \"{}\", got {}", key, doubleText(value)));
  }
  return value;
}

int64_t toWholeNumber(const Json& number, std::string_view key) {
  const auto outOfRange = [key](const std::string& text) {
    return FormatError(fmt::format("Expected a whole number within the 64-bit range for \"{}\", got {}", key, text));
  };
  if (number.is_number_float()) {
    try {
      return toInt64Checked(number.get<double>());
    } catch (const UnsupportedError&) {
      throw outOfRange(doubleText(number.get<double>()));
    }
  }
  if (number.is_number_unsigned() && number.get<uint64_t>() > INT64_MAX) throw outOfRange(number.dump());
  return number.get<int64_t>();
}

std::string valueText(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

void throwWrongKind(std::string_view key, std::string_view expected, const Json* actual) {
  throw TypeError(
      fmt::format("Expected {} for \"{}\", got {}", expected, key, actual == nullptr ? "nothing" : actual->dump()));
}

double requiredNumber(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  if (value == nullptr || !value->is_number()) throwWrongKind(key, "a number", value);
  return toFiniteDouble(*value, key);
}

std::optional<double> optionalNumber(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_number()) throwWrongKind(key, "a number", value);
  return toFiniteDouble(*value, key);
}

int64_t requiredWholeNumber(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  if (value == nullptr || !value->is_number()) throwWrongKind(key, "a number", value);
  return toWholeNumber(*value, key);
}

std::optional<int64_t> optionalWholeNumber(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_number()) throwWrongKind(key, "a number", value);
  return toWholeNumber(*value, key);
}

std::string requiredString(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  if (value == nullptr || !value->is_string()) throwWrongKind(key, "a text", value);
  return value->get<std::string>();
}

std::optional<std::string> optionalString(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throwWrongKind(key, "a text", value);
  return value->get<std::string>();
}

std::optional<bool> optionalBool(const Json& object, std::string_view key) {
  const Json* value = find(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_boolean()) throwWrongKind(key, "a boolean", value);
  return value->get<bool>();
}

}  // namespace kestrova::engine::jsonread
