#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"

// Helpers for the strict readers of engine documents. They look at each value's kind
// themselves, so no exception of the JSON library ever escapes: a value of the wrong kind is
// a TypeError naming the key. Numbers must be finite: text cannot hold NaN or an infinity,
// but a document built in code can, and a FormatError naming the key refuses it.
namespace kestrova::engine::jsonread {

// The value under `key`, or nullptr when `object` is not an object or has no such key.
const Json* find(const Json& object, std::string_view key);

// True when the key is missing or holds null.
bool isAbsent(const Json& object, std::string_view key);

// A JSON number (integer or real) as a double. The value must be a number.
double toDouble(const Json& number);
// True for a number that is neither infinite nor NaN.
bool isFiniteNumber(const Json& value);
// The same, and FormatError naming `key` when it is infinite or NaN.
double toFiniteDouble(const Json& number, std::string_view key);
// The number cut toward zero; FormatError naming `key` when it is not finite or lies outside
// the range of int64_t. Integers are taken exactly, not through a double.
int64_t toWholeNumber(const Json& number, std::string_view key);

// The finite number under `key`; TypeError when it is missing or not a number.
double requiredNumber(const Json& object, std::string_view key);
// The finite number under `key`, none when missing or null; TypeError for any other kind.
std::optional<double> optionalNumber(const Json& object, std::string_view key);
// The number under `key` as toWholeNumber reads it; TypeError when it is missing or not a number.
int64_t requiredWholeNumber(const Json& object, std::string_view key);
// The same, none when missing or null; TypeError for any other kind.
std::optional<int64_t> optionalWholeNumber(const Json& object, std::string_view key);

// The text under `key`; TypeError when it is missing or not a text.
std::string requiredString(const Json& object, std::string_view key);
// The text under `key`, none when missing or null; TypeError for any other kind.
std::optional<std::string> optionalString(const Json& object, std::string_view key);

// The flag under `key`, none when missing or null; TypeError for any other kind.
std::optional<bool> optionalBool(const Json& object, std::string_view key);

// The text form of any JSON value as a message shows it: texts bare, everything else as JSON.
std::string valueText(const Json& value);

[[noreturn]] void throwWrongKind(std::string_view key, std::string_view expected, const Json* actual);

}  // namespace kestrova::engine::jsonread
