/*
 * Checks a companion's slots against its table's column definitions before a write, gathering one
 * failure for each broken column and turning a non-empty list into a single exception. Slots and
 * columns are paired by index.
 */
#include "app/store/sql/integrity_check.h"

#include "app/store/sql/sql_errors.h"

namespace kestrova::app::sql {

std::vector<IntegrityFailure> validateIntegrity(const Companion& companion, bool isInserting) {
  std::vector<IntegrityFailure> failures;
  for (size_t i = 0; i < companion.columnSlots.size(); ++i) {
    const ColumnDefinition& column = companion.table->columns[i];
    const std::optional<SqlValue>& slot = companion.columnSlots[i];
    // A present NULL fails even where the column has a default, since a default only fills a
    // column that the write leaves out.
    if (slot && isNull(*slot) && !column.nullable) {
      failures.push_back({column.field, "must not be null"});
    } else if (!slot && isInserting && column.isRequired()) {
      failures.push_back({column.field, "is required"});
    }
  }
  return failures;
}

void requireIntegrity(const Companion& companion, bool isInserting) {
  const std::vector<IntegrityFailure> failures = validateIntegrity(companion, isInserting);
  if (failures.empty()) return;
  std::string message = "Invalid data in " + companion.textForm() + ": ";
  for (size_t i = 0; i < failures.size(); ++i) {
    if (i > 0) message += "; ";
    message += failures[i].field + " " + failures[i].reason;
  }
  throw InvalidDataError(message);
}

}  // namespace kestrova::app::sql
