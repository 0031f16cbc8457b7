/*
 * Builds a field name from a column's SQL name by dropping underscores and capitalising a
 * lowercase letter that follows one, so local_id becomes localId.
 */
#include "app/store/sql/record_table.h"

namespace kestrova::app::sql {

std::string fieldName(const std::string& column) {
  std::string field;
  bool capitalizeNext = false;
  for (const char c : column) {
    if (c == '_') {
      capitalizeNext = true;
    } else {
      field += capitalizeNext && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      capitalizeNext = false;
    }
  }
  return field;
}

}  // namespace kestrova::app::sql
