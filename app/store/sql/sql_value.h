#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kestrova::app::sql {

// The SQL types a column of ours may have.
enum class SqlType { text, integer, real };

// One SQL value: NULL (monostate), an integer, a real or a text.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

inline SqlValue sqlValue(const std::string& text) { return text; }
inline SqlValue sqlValue(int64_t number) { return number; }
inline SqlValue sqlValue(double number) { return number; }
template <typename T>
SqlValue sqlValue(const std::optional<T>& value) {
  return value ? sqlValue(*value) : SqlValue{};
}

inline bool isNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }

// The value as the text forms show it: null as "null", texts unquoted.
std::string displayText(const SqlValue& value);

}  // namespace kestrova::app::sql
