#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace kestrova::app::sql {

// The SQL types a column of ours may have.
enum class SqlType { text, integer, real };

// The bytes of a BLOB. None of our columns holds one, but a file of another version may: kept
// apart from text, so that it is written back as the same blob.
struct SqlBlob {
  std::string bytes;
  bool operator==(const SqlBlob&) const = default;
};

// One SQL value: NULL (monostate), an integer, a real, a text or a blob.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string, SqlBlob>;

inline SqlValue sqlValue(const std::string& text) {
  return text;
}
inline SqlValue sqlValue(int64_t number) {
  return number;
}
inline SqlValue sqlValue(double number) {
  return number;
}
template <typename T>
SqlValue sqlValue(const std::optional<T>& value) {
  return value ? sqlValue(*value) : SqlValue{};
}

inline bool isNull(const SqlValue& value) {
  return std::holds_alternative<std::monostate>(value);
}

// The value as the text forms show it: null as "null", texts unquoted, a blob as its SQL
// literal x'0aff'.
std::string displayText(const SqlValue& value);

}  // namespace kestrova::app::sql

template <>
struct std::hash<kestrova::app::sql::SqlBlob> {
  size_t operator()(const kestrova::app::sql::SqlBlob& blob) const noexcept {
    return std::hash<std::string>{}(blob.bytes);
  }
};
