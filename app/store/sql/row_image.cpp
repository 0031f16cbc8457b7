/*
 * Copies a statement's current row into name and value pairs, and finds a value again by searching
 * them in order.
 */
#include "app/store/sql/row_image.h"

namespace kestrova::app::sql {

RowImage readRowImage(const Statement& statement) {
  RowImage image;
  const int count = statement.columnCount();
  image.reserve(static_cast<size_t>(count));
  for (int column = 0; column < count; ++column)
    image.emplace_back(statement.columnName(column), statement.value(column));
  return image;
}

std::optional<SqlValue> imageValue(const RowImage& image, const std::string& column) {
  for (const auto& [name, value] : image) {
    // The first match wins if a name repeats. A stored NULL comes back as a present value, unlike
    // a missing column.
    if (name == column) return value;
  }
  return std::nullopt;
}

}  // namespace kestrova::app::sql
