#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::app::sql {

// The values of one row's columns by SQL column name, as a row record reads them: from a query
// result, or from a document that carries rows. Each getter throws the source's own error when
// the column is missing or holds a value of another kind.
class ColumnSource {
 public:
  virtual ~ColumnSource() = default;

  virtual std::string text(const std::string& column) const = 0;
  virtual std::optional<std::string> nullableText(const std::string& column) const = 0;
  virtual int64_t integer(const std::string& column) const = 0;
  virtual double real(const std::string& column) const = 0;
};

}  // namespace kestrova::app::sql
